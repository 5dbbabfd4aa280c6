#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace orvalis::testing {

inline const std::string kServiceNs = "http://orvalis.example/servicos/";

// An HTTP server on a free loopback port that records every request to the relay path and answers
// what the test says.
class ScriptedServer {
public:
    struct Request {
        std::string path;
        std::multimap<std::string, std::string> headers; // names as sent
        std::string body;
        int remotePort = -1;

        std::string header(const std::string& name) const;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/xml; charset=utf-8";
    };
    using Script = std::function<Reply(const Request&)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string url() const;
    void setScript(Script script);
    std::vector<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    mutable std::mutex mutex_;
    Script script_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// The relay's answer to `operation` around a result record (its XML), in the service namespace.
std::string SoapAnswer(const std::string& operation, const std::string& recordXml);

// A script that answers every operation, named by the SOAPAction, with the record the function gives.
ScriptedServer::Script AnswerEvery(std::function<std::string(const ScriptedServer::Request&)> recordXml);

// UTF-8 text as XML character data; a carriage return as a reference, so that it survives parsing.
std::string XmlText(const std::string& utf8);

// The operation named by a request's SOAPAction header.
std::string OperationOf(const ScriptedServer::Request& request);

} // namespace orvalis::testing
