// The tests' HTTP server: sockets, request parsing, the reply modes.
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace inet_test
{
namespace
{
// The longest single wait in milliseconds. Waiting loops return to Stopping() after each slice, so
// the destructor's joins are not held up by an idle socket.
const int kSliceMs = 50;

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Binds to port 0 so that the system picks a free port, and hands the descriptor to the caller to
// close. On failure it returns -1 and leaves `port` as it was.
int ListenOnLoopback(INTERNET_PORT& port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
    {
        close(fd);
        return -1;
    }
    // After bind the local structure still says port 0; only the socket knows the number assigned.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}
} // namespace

std::string ServedRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (EqualNoCase(key, name))
            return value;
    return std::string();
}

ServedReply Document(std::string body)
{
    ServedReply reply;
    reply.body = std::move(body);
    reply.headers.push_back("Content-Type: application/rtf");
    return reply;
}

// Goes through the other overload for the header and leaves `body` empty, since Serve prefers
// sharedBody whenever it is set.
ServedReply Document(std::shared_ptr<const std::string> body)
{
    ServedReply reply = Document(std::string());
    reply.sharedBody = std::move(body);
    return reply;
}

ServedReply Status(int status, std::string reason)
{
    ServedReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.body = "<html>" + reason + "</html>";
    return reply;
}

ServedReply Redirect(int status, std::string location)
{
    ServedReply reply;
    reply.status = status;
    reply.reason = "Moved";
    reply.headers.push_back("Location: " + location);
    reply.body = "moved";
    return reply;
}

// The lifetime counts from construction. The socket listens before the thread starts, so a client
// may connect as soon as the constructor returns.
TestHttpServer::TestHttpServer(Handler handler, std::chrono::milliseconds lifetime)
    : m_handler(std::move(handler)), m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    m_listener = ListenOnLoopback(m_port);
    m_acceptor = std::thread([this] { Accept(); });
}

// The lambda holds its own copy of the routes, used by the worker threads. Targets must match
// exactly, query string included.
TestHttpServer::TestHttpServer(std::map<std::string, ServedReply> routes)
    : TestHttpServer([routes](const ServedRequest& request) {
          auto found = routes.find(request.target);
          return found != routes.end() ? found->second : Status(404, "Not Found");
      })
{
}

// The order matters: the acceptor appends to m_workers without a lock, so it must have ended
// before the workers are walked, and it polls the listener, which is therefore closed last.
TestHttpServer::~TestHttpServer()
{
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& worker : m_workers)
        worker.join();
    if (m_listener >= 0)
        close(m_listener);
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Returns a copy taken under the lock. Serve records a request before answering it, so a client
// that has its reply finds the request here.
std::vector<ServedRequest> TestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

INTERNET_PORT TestHttpServer::ClosedPort()
{
    INTERNET_PORT port = 0;
    int fd = ListenOnLoopback(port);
    close(fd);
    return port;
}

// m_deadline is fixed at construction and m_stop is atomic, so any thread may ask without the
// mutex.
bool TestHttpServer::Stopping() const
{
    return m_stop || std::chrono::steady_clock::now() >= m_deadline;
}

void TestHttpServer::WaitForStop() const
{
    while (!Stopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
}

void TestHttpServer::Accept()
{
    while (!Stopping())
    {
        pollfd entry{m_listener, POLLIN, 0};
        if (poll(&entry, 1, kSliceMs) <= 0)
            continue;
        int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        int connection = ++m_connections;
        // The worker owns the descriptor and closes it whichever way Serve returns. Finished
        // threads stay in the vector until the destructor joins them.
        m_workers.emplace_back([this, fd, connection] {
            Serve(fd, connection);
            close(fd);
        });
    }
}

// Appends one chunk of whatever has arrived, so callers loop until they have enough. False means
// the peer closed, the read failed or the server is stopping.
bool TestHttpServer::Receive(int fd, std::string& pending) const
{
    while (!Stopping())
    {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, kSliceMs) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return false;
}

bool TestHttpServer::SendAll(int fd, std::string_view data, int flags) const
{
    size_t sent = 0;
    while (sent < data.size() && !Stopping())
    {
        pollfd entry{fd, POLLOUT, 0};
        if (poll(&entry, 1, kSliceMs) <= 0)
            continue;
        // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a client's
        // hang-up into an error return instead of a SIGPIPE that would end the test process.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | flags);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return sent == data.size();
}

// Each pass of the loop serves one request; bytes read beyond it stay in `pending` for the next.
// Returning ends the connection.
void TestHttpServer::Serve(int fd, int connection)
{
    std::string pending;
    while (!Stopping())
    {
        size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos)
        {
            // Not HTTP (a TLS handshake, for one): hang up.
            if (!pending.empty() && !std::isupper(static_cast<unsigned char>(pending[0])))
                return;
            if (!Receive(fd, pending))
                return;
        }
        ServedRequest request;
        request.connection = connection;
        std::string head = pending.substr(0, end);
        pending.erase(0, end + 4);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4, "/a".
        size_t first = requestLine.find(' ');
        size_t second = requestLine.rfind(' ');
        request.method = requestLine.substr(0, first);
        request.target = requestLine.substr(first + 1, second - first - 1);
        request.version = requestLine.substr(second + 1);
        size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size())
        {
            size_t next = head.find("\r\n", at);
            if (next == std::string::npos)
                next = head.size();
            std::string line = head.substr(at, next - at);
            size_t colon = line.find(':');
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
            // A value of spaces only gives npos here, which erases it all.
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
            at = next + 2;
        }
        // Without the header the text is empty, strtoul gives 0 and no body is awaited.
        size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
        while (pending.size() < length)
            if (!Receive(fd, pending))
                return;
        request.body = pending.substr(0, length);
        pending.erase(0, length);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }

        // Called without the mutex, so a handler may call Requests(). Several connections can be
        // in it at once, so state it shares needs its own protection.
        ServedReply reply = m_handler(request);
        using Mode = ServedReply::Mode;
        if (reply.mode == Mode::CloseWithoutAnswer)
            return;
        if (reply.mode == Mode::NeverAnswer)
        {
            WaitForStop();
            return;
        }
        const std::string& body = reply.sharedBody ? *reply.sharedBody : reply.body;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
        for (const std::string& header : reply.headers)
            out += header + "\r\n";
        // Announces the full length even when half is sent: a 1000-byte body cut to 500 still says
        // 1000, which is how the client can tell.
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        if (reply.close)
            out += "Connection: close\r\n";
        out += "\r\n";
        bool partial = reply.mode == Mode::CloseMidBody || reply.mode == Mode::StallMidBody;
        // The body goes from where it lies, after the head; the head waits for it (MSG_MORE),
        // so that both leave in full segments.
        const std::string_view sent =
            std::string_view(body).substr(0, partial ? body.size() / 2 : body.size());
        // MSG_MORE is left out when no body bytes follow, as the system would otherwise hold the
        // head back waiting for them.
        if (!SendAll(fd, out, sent.empty() ? 0 : MSG_MORE) || !SendAll(fd, sent, 0))
            return;
        if (reply.mode == Mode::StallMidBody)
            WaitForStop();
        // After a partial body the connection cannot be reused, because the client would take the
        // next reply for the missing bytes.
        if (partial || reply.close || request.version == "HTTP/1.0" ||
            EqualNoCase(request.Header("Connection"), "close"))
            return;
    }
}
} // namespace inet_test
