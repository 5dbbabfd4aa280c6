#include "DemoOfficeServer.h"

#include "RelayService.h"
#include "SoapMessages.h"

#include <httplib.h>
#include <stdexcept>

namespace orvalis::demo {
namespace {

constexpr std::size_t kCompressFrom = 32 * 1024;

} // namespace

DemoOfficeServer::DemoOfficeServer(RelayService& service, const ServerOptions& options)
    : service_(service), server_(std::make_unique<httplib::Server>()), host_(options.bind) {
    const std::size_t threads = std::max<std::size_t>(options.threads, 1);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_payload_max_length(options.maxBodyBytes);
    server_->set_read_timeout(options.readTimeout);
    server_->set_write_timeout(options.writeTimeout);
    server_->set_keep_alive_timeout(options.keepAlive.count());
    server_->set_keep_alive_max_count(100000);
    // Headers and body leave in two writes; without this the second waits for a delayed ACK.
    server_->set_tcp_nodelay(true);

    server_->Post(kServicePath, [this](const httplib::Request& request, httplib::Response& response) {
        HttpAnswer answer = service_.handle(request.body);
        // The library compresses by the client's Accept-Encoding, preferring brotli at its slowest
        // setting: that costs more than the whole query. Small answers go plain, large ones as gzip.
        // The request is the server's own object, handed over read-only; it is not used after this.
        auto& headers = const_cast<httplib::Headers&>(request.headers);
        const auto accepted = headers.find("Accept-Encoding");
        if (accepted != headers.end()) {
            if (answer.body.size() < kCompressFrom || accepted->second.find("gzip") == std::string::npos)
                headers.erase(accepted);
            else
                accepted->second = "gzip";
        }
        response.status = answer.status;
        response.set_content(std::move(answer.body), "text/xml; charset=utf-8");
    });
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content(SoapFaultAnswer({"soap:Server", "Falha interna do serviço"}),
                                 "text/xml; charset=utf-8");
        });

    if (options.port == 0)
        port_ = server_->bind_to_any_port(options.bind);
    else if (server_->bind_to_port(options.bind, options.port))
        port_ = options.port;
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + options.bind + ":" + std::to_string(options.port));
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
    service_.stop();
    server_->stop();
}

bool DemoOfficeServer::running() const {
    return server_->is_running();
}

} // namespace orvalis::demo
