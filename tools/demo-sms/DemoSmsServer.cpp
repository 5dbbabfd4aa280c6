/*
 * Puts SmsGateway on the network: an HTTPS server built from in-memory PEM text and, when asked, a
 * plain-HTTP server, both routing every GET target to SmsGateway::handle and turning the returned
 * SmsAnswer into a response. The constructor builds, configures and binds the servers, so ports
 * are known before run(), which then serves until stop(). stop() wakes the gateway's pending
 * delays before stopping the servers, so worker threads held by slow answers can finish. HTTPS
 * connections are counted by the client port seen in each request, under mutex_.
 */
#include "DemoSmsServer.h"

#include "SmsGateway.h"

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace orvalis::demo {
namespace {

// Parses the certificate and key from memory BIOs; a null BIO or a failed parse leaves the pointer
// null, and either null ends in the throw below. The local references are freed whether or not the
// server was built.
std::unique_ptr<httplib::Server> SecureServer(const SmsServerOptions& options) {
    BIO* certBio =
        BIO_new_mem_buf(options.certificatePem.data(), static_cast<int>(options.certificatePem.size()));
    BIO* keyBio =
        BIO_new_mem_buf(options.privateKeyPem.data(), static_cast<int>(options.privateKeyPem.size()));
    X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(certBio);
    BIO_free(keyBio);
    std::unique_ptr<httplib::SSLServer> server;
    if (cert && key) server = std::make_unique<httplib::SSLServer>(cert, key); // takes its own references
    X509_free(cert);
    EVP_PKEY_free(key);
    // is_valid reports whether the server's SSL context was set up with this pair.
    if (!server || !server->is_valid())
        throw std::runtime_error("the certificate or its private key cannot be used");
    return server;
}

// Port 0 asks for any free port and returns the one chosen; an explicit port is returned as is on
// success. Both kinds of failure come out as -1, so bound <= 0 means nothing is listening.
int Bind(httplib::Server& server, const std::string& address, int port) {
    const int bound = port == 0                            ? server.bind_to_any_port(address)
                      : server.bind_to_port(address, port) ? port
                                                           : -1;
    if (bound <= 0) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    return bound;
}

} // namespace

DemoSmsServer::DemoSmsServer(SmsGateway& gateway, const SmsServerOptions& options)
    : gateway_(gateway), secure_(SecureServer(options)), bind_(options.bind) {
    // Only a non-negative linksPort creates the plain-HTTP server; -1 leaves links_ null, and the
    // loop below skips it.
    if (options.linksPort >= 0) links_ = std::make_unique<httplib::Server>();
    // A threads value of 0 is raised to 1 so each server can serve at least one request.
    const std::size_t threads = std::max<std::size_t>(options.threads, 1);
    for (httplib::Server* server : {secure_.get(), links_.get()}) {
        if (!server) continue;
        server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        // A client keeps its connection for the requests of a whole run.
        server->set_keep_alive_max_count(100000);
        server->set_tcp_nodelay(true);
        // Both servers share this handler; secure records which one it was registered on, so only
        // HTTPS connections are counted.
        server->Get(".*", [this, secure = server == secure_.get()](const httplib::Request& request,
                                                                   httplib::Response& response) {
            if (secure) countConnection(request.remote_port);
            SmsAnswer answer = gateway_.handle(request.target);
            // The delay runs on the worker thread before any byte goes out, so a slow answer
            // occupies one pool thread for its whole length; stop() cuts it short.
            if (answer.delay.count() > 0) gateway_.pause(answer.delay);
            response.status = answer.status;
            if (!answer.location.empty()) response.set_header("Location", answer.location);
            if (answer.drop) {
                // Headers announcing the whole body, a piece of it, then the connection goes.
                auto body = std::make_shared<std::string>(std::move(answer.body));
                // The body is shared because the provider outlives this handler. The announced
                // length is the full size, while the provider writes half of it and returns false,
                // so the client never receives the rest.
                response.set_content_provider(body->size(), answer.contentType,
                                              [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                  sink.write(body->data(), body->size() / 2);
                                                  return false;
                                              });
                return;
            }
            response.set_content(std::move(answer.body), answer.contentType);
        });
    }
    // The HTTPS side binds first; if the links port then fails, the constructor throws and the
    // servers already built are destroyed with it.
    port_ = Bind(*secure_, bind_, options.port);
    if (links_) linksPort_ = Bind(*links_, bind_, options.linksPort);
}

// Requests repeated over one keep-alive connection share a remote port, so the set grows once per
// connection.
void DemoSmsServer::countConnection(int remotePort) {
    const std::lock_guard lock(mutex_);
    connectionPorts_.insert(remotePort);
}

std::size_t DemoSmsServer::secureConnections() const {
    const std::lock_guard lock(mutex_);
    return connectionPorts_.size();
}

DemoSmsServer::~DemoSmsServer() {
    stop();
}

std::string DemoSmsServer::host() const {
    return bind_ + ":" + std::to_string(port_);
}

std::string DemoSmsServer::linksHost() const {
    return links_ ? bind_ + ":" + std::to_string(linksPort_) : std::string();
}

// Without links the HTTPS loop runs on the caller's thread; with links, the plain-HTTP loop gets
// its own thread while the HTTPS loop still blocks the caller.
void DemoSmsServer::run() {
    if (!links_) {
        secure_->listen_after_bind();
        return;
    }
    std::atomic<bool> linksDone = false;
    std::thread links([this, &linksDone] {
        links_->listen_after_bind();
        linksDone = true;
    });
    secure_->listen_after_bind();
    // A stop before the links loop has started would be lost: repeat it until the loop ends.
    while (!linksDone) {
        links_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    links.join();
}

// The gateway is stopped first so any pause() inside a handler returns at once and the servers'
// workers are not left waiting out a delay.
void DemoSmsServer::stop() {
    gateway_.stop();
    secure_->stop();
    if (links_) links_->stop();
}

// True only while every created server is inside its listening loop.
bool DemoSmsServer::running() const {
    return secure_->is_running() && (!links_ || links_->is_running());
}

} // namespace orvalis::demo
