// A small HTTP server on 127.0.0.1 for the internet tests: an ephemeral port, one thread per
// connection, replies chosen by the test, and a record of the connections and requests it saw.
// Every wait is bounded: the server stops by itself when its lifetime ends.
#pragma once

#include "platform/inet/wininet.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace inet_test
{
struct ServedRequest
{
    int connection = 0; // 1 for the first connection accepted, 2 for the next, ...
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (case-insensitive), or "".
    std::string Header(const std::string& name) const;
};

struct ServedReply
{
    enum class Mode
    {
        Whole,              // status, headers, the whole body
        CloseMidBody,       // headers announcing the whole body, half of it, then closing
        StallMidBody,       // headers announcing the whole body, half of it, then silence
        NeverAnswer,        // reads the request and stays silent
        CloseWithoutAnswer, // reads the request and closes
    };
    int status = 200;
    std::string reason = "OK";
    std::vector<std::string> headers; // "Name: value"; Content-Length is added
    std::string body;
    // A body kept by the test and sent from where it lies, instead of `body`: what a server
    // that serves a file does, with no copy per request.
    std::shared_ptr<const std::string> sharedBody;
    Mode mode = Mode::Whole;
    bool close = false; // closes the connection after this reply
};

ServedReply Document(std::string body);
ServedReply Document(std::shared_ptr<const std::string> body);
ServedReply Status(int status, std::string reason);
ServedReply Redirect(int status, std::string location);

class TestHttpServer
{
public:
    using Handler = std::function<ServedReply(const ServedRequest&)>;

    explicit TestHttpServer(Handler handler,
                            std::chrono::milliseconds lifetime = std::chrono::seconds(20));
    // Replies by request target; any other target gets a 404.
    explicit TestHttpServer(std::map<std::string, ServedReply> routes);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    INTERNET_PORT Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    int Connections() const { return m_connections.load(); }
    std::vector<ServedRequest> Requests() const;

    // A port on 127.0.0.1 where nobody listens.
    static INTERNET_PORT ClosedPort();

private:
    void Accept();
    void Serve(int fd, int connection);
    bool Stopping() const;
    bool Receive(int fd, std::string& pending) const;
    bool SendAll(int fd, std::string_view data, int flags) const;
    void WaitForStop() const;

    Handler m_handler;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listener = -1;
    INTERNET_PORT m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<ServedRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};
} // namespace inet_test
