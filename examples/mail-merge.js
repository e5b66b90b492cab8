// A Korean letter for every row of a CSV file, as a page of a line-of-business application
// prints a batch: the control loads the template, replaces its codes ({{성명}}, {{주소}}, ...
// one per column of the CSV's first line), refreshes its view from Word, saves the letter
// under the name the save dialog is answered with, and prints it; the whole batch runs under
// the host's progress window.
//   quillaret-script [--answers FILE] examples/mail-merge.js [TEMPLATE.rtf ROWS.csv OUTFOLDER]
// Without arguments it merges the sample in examples/mail-merge/ (letter.rtf, rows.csv) into
// C:\merge\out; examples/mail-merge/answers.txt answers its save dialogs for an unattended run.
// The CSV file is UTF-8 or code page 949 ("cp949" as a fourth argument); fields may be quoted
// ("a, b" and "" for a quote inside). Each saved letter is answered OUTFOLDER\letter-N.rtf by
// the save dialog (from the answers file in an unattended run).
var args = WScript.Arguments;
var template, rowsFile, outFolder;
if (args.length === 0) {
    // Without arguments: the sample letter and rows beside this script, letters into C:\merge\out.
    var here = WScript.ScriptFullName.replace(/[^\/\\]*$/, "");
    template = here + "mail-merge/letter.rtf";
    rowsFile = here + "mail-merge/rows.csv";
    outFolder = "C:\\merge\\out";
} else if (args.length < 3) {
    WScript.Echo("usage: mail-merge.js [TEMPLATE.rtf ROWS.csv OUTFOLDER [utf-8|cp949]]");
    WScript.Quit(2);
} else {
    template = args.Item(0);
    rowsFile = args.Item(1);
    outFolder = args.Item(2);
}
var encoding = args.length > 3 ? args.Item(3) : "utf-8";

function parseCsv(text) {
    var rows = [], row = [], field = "", quoted = false;
    for (var i = 0; i < text.length; i++) {
        var ch = text.charAt(i);
        if (quoted) {
            if (ch === '"' && text.charAt(i + 1) === '"') { field += '"'; i++; }
            else if (ch === '"') quoted = false;
            else field += ch;
        } else if (ch === '"') quoted = true;
        else if (ch === ',') { row.push(field); field = ""; }
        else if (ch === '\n' || ch === '\r') {
            if (ch === '\r' && text.charAt(i + 1) === '\n') i++;
            row.push(field); field = "";
            if (row.length > 1 || row[0] !== "") rows.push(row);
            row = [];
        } else field += ch;
    }
    if (field !== "" || row.length > 0) { row.push(field); rows.push(row); }
    return rows;
}

var rows = parseCsv(WScript.ReadTextFile(rowsFile, encoding));
if (rows.length < 2) {
    WScript.Echo(rowsFile + " has no rows below its heading line");
    WScript.Quit(1);
}
var names = rows[0];
WScript.CreateFolder(outFolder);

var ctl = new ActiveXObject("QUILLARET.QuillaretCtrl.1");
var letters = rows.length - 1;
ctl.OpenProgressBar(letters);
var made = 0;
try {
    for (var r = 1; r < rows.length; r++) {
        if (!ctl.OpenRtfFile(template))
            throw new Error("the template " + template + " could not be opened");
        for (var c = 0; c < names.length; c++) {
            var value = c < rows[r].length ? rows[r][c] : "";
            // Every occurrence of the code: ReplaceRtfCode replaces one at a time.
            var guard = 0;
            while (ctl.ReplaceRtfCode("{{" + names[c] + "}}", value) && ++guard < 100) {}
        }
        ctl.Refresh();
        ctl.SaveRtfFileAs();
        ctl.Print();
        made++;
        WScript.Echo("letter " + r + ": " + rows[r][0]);
    }
} finally {
    ctl.CloseProgressBar();
}
WScript.Echo(made + " of " + letters + " letters saved and printed");
