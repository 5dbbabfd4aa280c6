/*
 * Serves the demo office service over HTTP on a guarded cpp-httplib server. A POST to kServicePath
 * hands the body to RelayService and returns its SOAP answer; a GET with a wsdl query parameter
 * returns the service description, and any other GET gets 404. Compressed request bodies are
 * refused before routing, while late requests and thrown exceptions get SOAP faults. The
 * constructor binds the port, taking any free one when the option is 0, and throws when binding or
 * widening the backlog fails. run then serves on the calling thread until stop, which the
 * destructor also calls.
 */
#include "DemoOfficeServer.h"

#include "ElasticThreadPool.h"
#include "GuardedHttpServer.h"
#include "RelayService.h"
#include "ServiceDescription.h"
#include "SoapMessages.h"

#include <algorithm>
#include <cctype>
#include <httplib.h>
#include <stdexcept>

namespace orvalis::demo {
namespace {

// Answers below 32 KiB go uncompressed.
constexpr std::size_t kCompressFrom = 32 * 1024;
// Headers get 64 KiB on top of the body limit, so with 1 MiB for the body a whole request may take
// 1 MiB plus 64 KiB.
constexpr std::size_t kHeaderAllowance = 64 * 1024;
constexpr const char* kXml = "text/xml; charset=utf-8";

// Compares ASCII text without regard to case; std::equal gets both ends, so texts of different
// lengths are unequal.
bool SameAscii(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Any query parameter named wsdl, in any case and with or without a value, asks for the
// description.
bool AsksForDescription(const httplib::Request& request) {
    return std::any_of(request.params.begin(), request.params.end(),
                       [](const auto& param) { return SameAscii(param.first, "wsdl"); });
}

// Each refusal asks for the connection to close and answers with a soap:Client fault.
void Refuse(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_header("Connection", "close");
    response.set_content(SoapFaultAnswer({"soap:Client", text}), kXml);
}

ConnectionLimits LimitsOf(const ServerOptions& options) {
    ConnectionLimits limits;
    limits.readTimeout = options.readTimeout;
    limits.requestTimeout = options.requestTimeout;
    limits.writeTimeout = options.writeTimeout;
    limits.keepAlive = options.keepAlive;
    limits.maxRequestBytes = options.maxBodyBytes + kHeaderAllowance;
    return limits;
}

} // namespace

DemoOfficeServer::DemoOfficeServer(RelayService& service, const ServerOptions& options)
    : service_(service), server_(std::make_unique<GuardedHttpServer>(LimitsOf(options))),
      host_(options.bind) {
    // A thread count of 0 is raised to 1.
    const std::size_t threads = std::max<std::size_t>(options.threads, 1);
    // httplib calls this factory and owns the pool it returns.
    server_->new_task_queue = [threads] { return new ElasticThreadPool(threads); };
    server_->set_payload_max_length(options.maxBodyBytes);
    // Headers and body leave in two writes; without this the second waits for a delayed ACK.
    server_->set_tcp_nodelay(true);

    // A compressed body would be inflated whole before the size limit could see it.
    server_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        // An empty header or "identity" means an uncompressed body, which goes on to routing.
        const std::string encoding = request.get_header_value("Content-Encoding");
        if (encoding.empty() || SameAscii(encoding, "identity"))
            return httplib::Server::HandlerResponse::Unhandled;
        GuardedHttpServer::closeAfterAnswer();
        // Only the first 40 characters of the client's header go into the message.
        Refuse(response, 415,
               "Corpo da requisição comprimido não é aceito (Content-Encoding: " +
                   std::string(encoding.substr(0, 40)) + ")");
        return httplib::Server::HandlerResponse::Handled;
    });
    server_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            // Errors that did not come from a late request keep httplib's own answer; a late one
            // gets 408 with a SOAP fault.
            if (!GuardedHttpServer::requestLate()) return httplib::Server::HandlerResponse::Unhandled;
            Refuse(response, 408, "Tempo esgotado recebendo a requisição");
            return httplib::Server::HandlerResponse::Handled;
        }));

    server_->Post(kServicePath, [this](const httplib::Request& request, httplib::Response& response) {
        // The relay gets the raw body and the client's address, and its status and body become the
        // response.
        HttpAnswer answer = service_.handle(request.body, request.remote_addr);
        // The library compresses by the client's Accept-Encoding, preferring brotli at its slowest
        // setting: that costs more than the whole query. Small answers go plain, large ones as gzip.
        // The request is the server's own object, handed over read-only; it is not used after this.
        auto& headers = const_cast<httplib::Headers&>(request.headers);
        const auto accepted = headers.find("Accept-Encoding");
        if (accepted != headers.end()) {
            // A 10 KiB answer has Accept-Encoding removed and goes plain; a 100 KiB answer to a
            // client listing gzip and br has the header cut to "gzip"; a client without gzip
            // always gets plain text.
            if (answer.body.size() < kCompressFrom || accepted->second.find("gzip") == std::string::npos)
                headers.erase(accepted);
            else
                accepted->second = "gzip";
        }
        response.status = answer.status;
        response.set_content(std::move(answer.body), kXml);
    });
    server_->Get(kServicePath, [this](const httplib::Request& request, httplib::Response& response) {
        if (!AsksForDescription(request)) {
            response.status = 404;
            return;
        }
        const std::string host = request.get_header_value("Host");
        // The description's address follows the Host header the client used, falling back to the
        // bound address.
        const std::string address = host.empty() ? url() : "http://" + host + kServicePath;
        response.set_content(ServiceDescription(service_.ns(), address), kXml);
    });
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content(SoapFaultAnswer({"soap:Server", "Falha interna do serviço"}), kXml);
        });

    // With port 0, bind_to_any_port lets the system choose and returns the port it got.
    if (options.port == 0)
        port_ = server_->bind_to_any_port(options.bind);
    else if (server_->bind_to_port(options.bind, options.port))
        port_ = options.port;
    // This throws when no positive port was bound.
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + options.bind + ":" + std::to_string(options.port));
    if (!server_->widenBacklog(options.backlog))
        throw std::runtime_error("cannot widen the listen backlog on " + options.bind);
}

DemoOfficeServer::~DemoOfficeServer() {
    stop();
}

std::string DemoOfficeServer::url() const {
    return "http://" + host_ + ":" + std::to_string(port_) + kServicePath;
}

void DemoOfficeServer::run() {
    server_->listen_after_bind();
}

void DemoOfficeServer::stop() {
    // The relay service is stopped before the listener; the destructor calls this too, so it may
    // run twice.
    service_.stop();
    server_->stop();
}

bool DemoOfficeServer::running() const {
    return server_->is_running();
}

} // namespace orvalis::demo
