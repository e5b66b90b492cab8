// Reading printed PDF files back with poppler's tools: the page count and size (pdfinfo), the
// text of each page and the boxes of its words in points from the page's top-left corner
// (pdftotext, pdftotext -bbox).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pdftest
{
// The standard output of a command ("" when it cannot run).
inline std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

inline std::string Quoted(const std::string& path)
{
    std::string q = "'";
    for (char c : path)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One line of pdfinfo's answer ("Pages", "Page size"), without its label; "" when absent.
inline std::string Info(const std::string& path, const std::string& field)
{
    const std::string info = Run("pdfinfo " + Quoted(path));
    const std::string label = field + ":";
    size_t at = info.find("\n" + label);
    if (info.compare(0, label.size(), label) == 0)
        at = 0;
    else if (at == std::string::npos)
        return std::string();
    else
        ++at;
    size_t value = info.find_first_not_of(' ', at + label.size());
    size_t end = info.find('\n', at);
    return info.substr(value, end == std::string::npos ? std::string::npos : end - value);
}

// The number of pages, -1 when pdfinfo cannot read the file.
inline int Pages(const std::string& path)
{
    const std::string pages = Info(path, "Pages");
    return pages.empty() ? -1 : std::atoi(pages.c_str());
}

// The text of pages first..last (1-based; 0, 0: all), in reading order, pages ending in '\f'.
inline std::string Text(const std::string& path, int first = 0, int last = 0)
{
    std::string range;
    if (first > 0)
        range = " -f " + std::to_string(first) + " -l " + std::to_string(last);
    return Run("pdftotext -enc UTF-8" + range + " " + Quoted(path) + " -");
}

// The text of each page.
inline std::vector<std::string> PageTexts(const std::string& path)
{
    std::vector<std::string> pages;
    const std::string all = Text(path);
    size_t start = 0;
    for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(all.substr(start, ff - start));
    return pages;
}

// Runs of white space made one space, and none at the ends: text compared by its words.
inline std::string Words(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text)
    {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f')
        {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

struct Word
{
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

struct PageSize
{
    double width = 0, height = 0; // points
};

struct Layout
{
    std::vector<PageSize> pages;
    std::vector<Word> words;
};

inline double Attribute(const std::string& tag, const std::string& name)
{
    const size_t at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + name.size() + 3);
}

// The words of every page with their boxes.
inline Layout Boxes(const std::string& path)
{
    Layout layout;
    const std::string html = Run("pdftotext -enc UTF-8 -bbox " + Quoted(path) + " -");
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos)
    {
        const size_t close = html.find('>', at);
        if (close == std::string::npos)
            break;
        const std::string tag = html.substr(at, close - at);
        if (tag.rfind("<page ", 0) == 0)
            layout.pages.push_back({Attribute(tag, "width"), Attribute(tag, "height")});
        else if (tag.rfind("<word ", 0) == 0)
        {
            const size_t end = html.find("</word>", close);
            Word w;
            w.page = static_cast<int>(layout.pages.size());
            w.xMin = Attribute(tag, "xMin");
            w.yMin = Attribute(tag, "yMin");
            w.xMax = Attribute(tag, "xMax");
            w.yMax = Attribute(tag, "yMax");
            w.text = html.substr(close + 1, end - close - 1);
            layout.words.push_back(w);
        }
        at = close + 1;
    }
    return layout;
}

struct Image
{
    int page = 0;
    int width = 0; // pixels of the picture
    int height = 0;
    double xPpi = 0; // its pixels per inch as drawn on the page
    double yPpi = 0;
};

// The rows of a table a poppler tool prints (pdfimages -list, pdffonts): its lines after the
// two of headings, empty ones left out.
inline std::vector<std::string> TableRows(const std::string& command)
{
    std::vector<std::string> rows;
    const std::string list = Run(command);
    size_t at = 0;
    int row = 0;
    while (at < list.size())
    {
        size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        if (row++ >= 2 && !line.empty())
            rows.push_back(std::move(line));
    }
    return rows;
}

// The pictures of every page (pdfimages -list).
inline std::vector<Image> Images(const std::string& path)
{
    std::vector<Image> images;
    // "page num type width height ..." a picture.
    for (const std::string& line : TableRows("pdfimages -list " + Quoted(path)))
    {
        Image image;
        char type[32] = {}, color[32] = {}, encoding[32] = {}, interpolate[32] = {};
        int number = 0, components = 0, bits = 0, object = 0, generation = 0;
        if (std::sscanf(line.c_str(), "%d %d %31s %d %d %31s %d %d %31s %31s %d %d %lf %lf",
                        &image.page, &number, type, &image.width, &image.height, color,
                        &components, &bits, encoding, interpolate, &object, &generation,
                        &image.xPpi, &image.yPpi) == 14 &&
            std::string(type) == "image")
            images.push_back(image);
    }
    return images;
}
} // namespace pdftest
