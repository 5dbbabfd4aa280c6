/*
 * Runs an HTTP server on a loopback port for relay tests. Each POST to the relay path is copied
 * into a Request, appended to requests_, and answered with the Reply of the current Script. mutex_
 * guards the log and the script, which the server's handler and the test thread share. SoapAnswer,
 * AnswerEvery, XmlText and OperationOf help scripts build their replies.
 */
#include "ScriptedServer.h"

#include <chrono>
#include <httplib.h>
#include <stdexcept>

namespace orvalis::testing {

std::string ScriptedServer::Request::header(const std::string& name) const {
    // The std::multimap uses its default ordering, so lookup matches the exact name. An absent
    // header reads as the empty string, the same as an empty one.
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

ScriptedServer::ScriptedServer(Script script)
    : server_(std::make_unique<httplib::Server>()), script_(std::move(script)) {
    server_->Post("/tarvik/servicos.asmx", [this](const httplib::Request& in, httplib::Response& out) {
        Request request{in.path, {in.headers.begin(), in.headers.end()}, in.body, in.remote_port};
        Script current;
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
            // The script is copied under the lock and run outside it. A script may then call
            // setScript or requests without deadlocking on mutex_, and a concurrent setScript
            // cannot destroy the function mid-call.
            current = script_;
        }
        const Reply reply = current(request);
        out.status = reply.status;
        out.set_content(reply.body, reply.contentType.c_str());
    });
    // Headers and body go out in two writes; without this the second waits for a delayed ACK.
    server_->set_tcp_nodelay(true);
    // bind_to_any_port returns the chosen port, or a negative value when binding fails.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("no free loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is lost on a server that has not started its loop yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // After five seconds the constructor returns even if the loop has still not started.
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
    // stop() makes listen_after_bind return, which lets the join finish.
    server_->stop();
    thread_.join();
}

std::string ScriptedServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/tarvik/servicos.asmx";
}

void ScriptedServer::setScript(Script script) {
    const std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::string SoapAnswer(const std::string& operation, const std::string& recordXml) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><" +
           operation + "Response xmlns=\"" + kServiceNs + "\">" + recordXml + "</" + operation +
           "Response></soap:Body></soap:Envelope>";
}

std::string XmlText(const std::string& utf8) {
    std::string out;
    // Works byte by byte and replaces only ASCII bytes, so UTF-8 sequences pass through unchanged.
    // Example: a<b followed by CR LF becomes a&lt;b&#13; and then LF.
    for (const char c : utf8) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    return out;
}

std::string OperationOf(const ScriptedServer::Request& request) {
    const std::string action = request.header("SOAPAction");
    const std::size_t slash = action.rfind('/');
    if (slash == std::string::npos || action.size() < slash + 2) return {};
    return action.substr(slash + 1, action.size() - slash - 2); // without the closing quote
}

ScriptedServer::Script AnswerEvery(std::function<std::string(const ScriptedServer::Request&)> recordXml) {
    return [recordXml = std::move(recordXml)](const ScriptedServer::Request& request) {
        // Status 200 with the operation taken from the request, so one script serves every
        // operation.
        return ScriptedServer::Reply{200, SoapAnswer(OperationOf(request), recordXml(request))};
    };
}

} // namespace orvalis::testing
