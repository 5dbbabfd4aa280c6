/*
 * Simulates an SMS gateway and a URL shortener over raw GET targets. handle() splits path and
 * query, answers short-link and confirmation pages directly, then picks the fault for this
 * request, from the options or from a marker word in the decoded key or URL, before dispatching to
 * a gateway operation or the shortener. Credits, messages, short links and counters share mutex_;
 * each operation holds it only around that state, and messages and links are trimmed to
 * options_.kept. Slow and dropped answers are only flagged in the returned SmsAnswer; the network
 * layer carries them out, using pause() for the wait.
 */
#include "SmsGateway.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <pugixml.hpp>
#include <sstream>

namespace orvalis::demo {
namespace {

constexpr std::string_view kShortenerKey = "Kq3vN8tRw2Lm5Xz9Pb4Hc7Jd1Fg6Ys0Ua8Ve3Wn5Tq2M";

// Marker words that make one request fail, in a gateway key or in a URL to shorten.
constexpr std::array<std::pair<std::string_view, SmsFault>, 6> kMarkers = {{
    {"FALHA-CREDITO", SmsFault::NoCredit},
    {"FALHA-LENTO", SmsFault::Slow},
    {"FALHA-QUEDA", SmsFault::Drop},
    {"FALHA-NAOXML", SmsFault::NotXml},
    {"FALHA-RECUSA", SmsFault::Refuse},
    {"FALHA-500", SmsFault::Http500},
}};

// The first marker in kMarkers order found anywhere in text wins; text with none gives None. No
// marker maps to BadKey, which only the options can set.
SmsFault MarkedFault(std::string_view text) {
    for (const auto& [word, fault] : kMarkers)
        if (text.find(word) != std::string_view::npos) return fault;
    return SmsFault::None;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A '%' followed by two hex digits becomes one byte; a '%' without them, such as a trailing "%4"
// or "%zz", is copied as is. '+' is left alone, not turned into a blank.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The raw value of the first `name` in the query: up to the next "&", or to `until` for a value that may
// hold "&" itself (to the end for the last value of a request, or up to the name that follows it).
std::string_view RawValue(std::string_view query, std::string_view name, std::string_view until = "&") {
    // Requiring the name at the start or right after '&' means a search for "id" does not hit
    // "xid=". A missing name gives an empty view, the same as an empty value.
    const std::string key = std::string(name) + "=";
    std::size_t at = 0;
    if (query.substr(0, key.size()) != key) {
        at = query.find("&" + key);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    const std::string_view rest = query.substr(at + key.size());
    if (until.empty()) return rest;
    // When until does not occur, find gives npos and substr keeps the rest to the end.
    return rest.substr(0, rest.find(until));
}

// The caller fills the root element; the document is saved without indentation, in UTF-8.
std::string XmlAnswer(std::string_view root, const std::function<void(pugi::xml_node)>& fill) {
    pugi::xml_document document;
    fill(document.append_child(std::string(root).c_str()));
    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

SmsAnswer Text(std::string_view text) {
    SmsAnswer answer;
    answer.body =
        XmlAnswer("response", [&](pugi::xml_node root) { root.text().set(std::string(text).c_str()); });
    return answer;
}

SmsAnswer Page(int status, std::string_view message) {
    SmsAnswer answer;
    answer.status = status;
    answer.contentType = "text/html; charset=utf-8";
    answer.body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvalis</title></head><body><p>" +
        std::string(message) + "</p></body></html>";
    return answer;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is the number of code
// points in valid UTF-8.
std::size_t CodePoints(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

long Units(std::string_view content) {
    const auto characters = static_cast<long>(CodePoints(content));
    // Rounds up per 160 characters: 160 gives 1 unit, 161 gives 2, and empty content 0.
    return characters / 160 + (characters % 160 != 0 ? 1 : 0);
}

// Digits only, 10 to 13 of them; an empty receiver fails here, which is what lets send() call
// back() safely on every listed receiver.
bool ValidReceiver(std::string_view receiver) {
    return receiver.size() >= 10 && receiver.size() <= 13 &&
           std::all_of(receiver.begin(), receiver.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "yyyy-mm-dd hh:mm:ss" as the request gives it, into the form request dates compare in.
bool ReportBound(std::string_view text, std::string& out) {
    // Every 'd' must be a digit and every other character must match exactly; the shape alone is
    // checked, so a month such as 13 passes.
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (kShape[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != kShape[i]) return false;
    out = std::string(text);
    // The blank becomes 'T' so the bound compares as a plain string against the first 19
    // characters of a requestDate.
    out[10] = 'T';
    return true;
}

std::string LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text.data();
}

// A short code for the n-th link: letters and digits, never two alike.
std::string LinkCode(long n) {
    static constexpr std::string_view kDigits = "abcdefghijkmnpqrstuvwxyz23456789";
    std::size_t value = static_cast<std::size_t>(n) * 2654435761u % 33554432u; // 32^5, a bijection
    std::string code;
    // Digits are taken least significant first. For n = 1 the product leaves 3635633, and 3635633
    // % 32 = 17 picks 't' as the first character.
    for (int i = 0; i < 5; ++i, value /= kDigits.size())
        code += kDigits[value % kDigits.size()];
    // From n = 2^25 on the hashed part repeats, so the quotient n / 2^25 is appended in decimal;
    // these longer codes cannot equal a five-character one.
    return code + (n >= 33554432 ? std::to_string(n / 33554432) : "");
}

} // namespace

// An exact, case-sensitive match against the table; fault is left unchanged when nothing matches.
// The table also accepts "nenhuma" for None, which the usage text does not list.
bool ParseSmsFault(std::string_view word, SmsFault& fault) {
    static constexpr std::array<std::pair<std::string_view, SmsFault>, 8> kWords = {{
        {"nenhuma", SmsFault::None},
        {"chave", SmsFault::BadKey},
        {"credito", SmsFault::NoCredit},
        {"lento", SmsFault::Slow},
        {"queda", SmsFault::Drop},
        {"naoxml", SmsFault::NotXml},
        {"recusa", SmsFault::Refuse},
        {"erro500", SmsFault::Http500},
    }};
    for (const auto& [name, value] : kWords)
        if (name == word) {
            fault = value;
            return true;
        }
    return false;
}

// credits_ starts from the options' value; only send() changes it afterwards.
SmsGateway::SmsGateway(SmsGatewayOptions options)
    : options_(std::move(options)), credits_(options_.credits) {}

std::string SmsGateway::now() const {
    // An injected clock replaces the machine's, so request dates and link expiry can be fixed from
    // outside.
    return options_.now ? options_.now() : LocalNow();
}

SmsAnswer SmsGateway::handle(std::string_view target) {
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);

    // Short links and confirmation pages return before any fault or key check, so no fault ever
    // reaches them.
    if (path.substr(0, 3) == "/u/") return follow(path.substr(3));
    // A confirmation path containing "/EXC=S" gets the cancellation text; any other gets the
    // generic one.
    if (path.substr(0, 12) == "/agconfirma/")
        return Page(200, path.find("/EXC=S") != std::string_view::npos
                             ? "Obrigado! O agendamento foi cancelado."
                             : "Obrigado! Sua resposta ao lembrete foi registrada.");
    const bool shortener = path == "/api/urlshort";
    // rest is the path after "/api/": for "/api/KEY/balance" it is "KEY/balance", so rawKey is
    // "KEY".
    const std::string_view rest = path.substr(std::min<std::size_t>(path.size(), 5));
    const std::string_view rawKey = rest.substr(0, rest.find('/'));
    // The key is a path segment, percent-encoded when it holds a blank or another reserved character.
    const std::string key = PercentDecoded(rawKey);
    // A gateway path needs exactly three slashes, /api/<key>/<operation>, so a key holding a raw
    // '/' or an extra segment gives 404.
    if (!shortener && (path.substr(0, 5) != "/api/" || std::count(path.begin(), path.end(), '/') != 3))
        return Page(404, "P\xC3\xA1gina n\xC3\xA3o encontrada.");

    // Counted before the fault checks, so failed and refused shortenings count too.
    if (shortener) {
        const std::lock_guard lock(mutex_);
        ++shortenings_;
    }
    // A fault set in the options overrides any marker; otherwise the marker is searched in the
    // decoded key, or, for the shortener, in the decoded URL.
    SmsFault fault = options_.fault;
    if (fault == SmsFault::None)
        fault = MarkedFault(shortener ? PercentDecoded(RawValue(query, "url", "&dtvalidade=")) : key);
    // An error page of something in between: the request never reaches the service.
    if (fault == SmsFault::NotXml)
        return Page(200, "<h1>Servi\xC3\xA7o temporariamente indispon\xC3\xADvel<br></h1>");
    // Like NotXml this returns before the gateway or shortener runs, so no credit is spent and no
    // link is stored.
    if (fault == SmsFault::Http500) return Page(500, "Erro interno do servidor.");

    SmsAnswer answer;
    // operation is what follows the key and its slash; the slash count checked above guarantees
    // that slash exists.
    if (!shortener)
        answer = gateway(key, rest.substr(rawKey.size() + 1), query);
    else if (fault == SmsFault::Refuse)
        answer = Text("erro:URL recusada pelo servi\xC3\xA7o");
    else
        answer = shorten(query);
    // The service has done its work; only the answer is late or cut.
    answer.delay = fault == SmsFault::Slow ? options_.slow : std::chrono::milliseconds(0);
    answer.drop = fault == SmsFault::Drop;
    return answer;
}

SmsAnswer SmsGateway::gateway(std::string_view key, std::string_view operation, std::string_view query) {
    // A key holding any marker word is accepted even when it differs from apiKey.
    const bool known = key == options_.apiKey || MarkedFault(key) != SmsFault::None;
    if (!known || options_.fault == SmsFault::BadKey) return Text("Erro: chave de acesso inv\xC3\xA1lida");
    const bool noCredit = options_.fault == SmsFault::NoCredit || MarkedFault(key) == SmsFault::NoCredit;
    // NoCredit shows a zero balance and refuses sends, but detailed reports still work.
    if (operation == "balance") return noCredit ? Text("0") : balance();
    if (operation == "sendmessage")
        return noCredit ? Text("Erro: cr\xC3\xA9"
                               "ditos insuficientes")
                        : send(query);
    if (operation == "detailedreport") return report(query);
    return Page(404, "Opera\xC3\xA7\xC3\xA3o desconhecida.");
}

SmsAnswer SmsGateway::balance() {
    const std::lock_guard lock(mutex_);
    return Text(std::to_string(credits_));
}

SmsAnswer SmsGateway::send(std::string_view query) {
    // The content goes last and may hold a bare "&".
    const std::string sender = PercentDecoded(RawValue(query, "sender", "&receivers="));
    const std::string receivers = PercentDecoded(RawValue(query, "receivers", "&content="));
    const std::string content = PercentDecoded(RawValue(query, "content", ""));
    std::vector<std::string> list;
    // Splitting runs up to size inclusive, so a trailing comma or an empty list yields an empty
    // entry, which then fails ValidReceiver; "a,b" gives "a" and "b".
    for (std::size_t from = 0; from <= receivers.size();) {
        const std::size_t comma = std::min(receivers.find(',', from), receivers.size());
        list.push_back(receivers.substr(from, comma - from));
        from = comma + 1;
    }
    // One bad receiver rejects the whole request before credits are touched.
    for (const std::string& receiver : list)
        if (!ValidReceiver(receiver)) return Text("Erro: destinat\xC3\xA1rio inv\xC3\xA1lido: " + receiver);
    if (content.empty()) return Text("Erro: mensagem vazia");

    const std::lock_guard lock(mutex_);
    // Every receiver pays the full unit count: 200 characters to three numbers costs 2 * 3 = 6
    // credits; a cost above the balance sends nothing at all.
    const long cost = Units(content) * static_cast<long>(list.size());
    if (cost > credits_)
        return Text("Erro: cr\xC3\xA9"
                    "ditos insuficientes");
    credits_ -= cost;
    const long first = nextId_;
    for (const std::string& receiver : list) {
        // A number ending in 0 is recorded as not delivered; any other as delivered.
        const bool delivered = receiver.back() != '0';
        // Ids are consecutive within one request, so the reply's id is the first receiver's. now()
        // runs under mutex_ here, so an injected clock must not call back into this gateway.
        messages_.push_back({nextId_++, sender, receiver, content, now(), "ENVIADA",
                             delivered ? "ENTREGUE" : "NAO ENTREGUE",
                             delivered ? "Entregue ao aparelho" : "N\xC3\xBAmero inexistente"});
    }
    // The oldest messages go first, keeping at most kept; their ids are not reused.
    if (messages_.size() > options_.kept)
        messages_.erase(messages_.begin(),
                        messages_.begin() + static_cast<std::ptrdiff_t>(messages_.size() - options_.kept));
    return Text("Mensagem enviada com sucesso (id " + std::to_string(first) + ")");
}

SmsAnswer SmsGateway::report(std::string_view query) {
    // Both bounds are required and inclusive to the second; a missing or malformed one fails the
    // whole report.
    std::string from;
    std::string to;
    if (!ReportBound(PercentDecoded(RawValue(query, "startDate")), from) ||
        !ReportBound(PercentDecoded(RawValue(query, "endDate")), to))
        return Text("Erro: per\xC3\xADodo inv\xC3\xA1lido");
    // "true" keeps only delivered messages, "false" only undelivered ones, and any other value, or
    // none, keeps both.
    const std::string delivered = PercentDecoded(RawValue(query, "delivered"));
    // Matches are copied under the lock so the XML is built without holding it.
    std::vector<SmsMessage> chosen;
    {
        const std::lock_guard lock(mutex_);
        for (const SmsMessage& message : messages_) {
            const std::string when = message.requestDate.substr(0, 19);
            const bool isDelivered = message.dlrStatus == "ENTREGUE";
            if (when >= from && when <= to && (delivered != "true" || isDelivered) &&
                (delivered != "false" || !isDelivered))
                chosen.push_back(message);
        }
    }
    SmsAnswer answer;
    answer.body = XmlAnswer("report", [&](pugi::xml_node root) {
        for (const SmsMessage& message : chosen) {
            pugi::xml_node record = root.append_child("message");
            // Fields are written in this fixed order for every message; the id is not reported.
            const std::pair<const char*, const std::string*> fields[] = {
                {"Content", &message.content},
                {"DlrStatus", &message.dlrStatus},
                {"Receiver", &message.receiver},
                {"RequestDate", &message.requestDate},
                {"Sender", &message.sender},
                {"Status", &message.status},
                {"SystemMessage", &message.systemMessage},
            };
            for (const auto& [name, value] : fields)
                record.append_child(name).text().set(value->c_str());
        }
    });
    return answer;
}

SmsAnswer SmsGateway::shorten(std::string_view query) {
    // The shortener has its own fixed key, compared after decoding.
    if (PercentDecoded(RawValue(query, "apikey")) != kShortenerKey)
        return Text("erro:apikey inv\xC3\xA1lida");
    // The URL may hold a bare "&" of its own: it runs up to the validity date. Escapes in it stand for
    // the characters a URL cannot carry in a query ("%20", "%23").
    const std::string url = PercentDecoded(RawValue(query, "url", "&dtvalidade="));
    // The validity date is the rest of the query, taken raw; it must be exactly eight digits,
    // yyyymmdd by shape only.
    const std::string validUntil(RawValue(query, "dtvalidade", ""));
    if (url.empty()) return Text("erro:URL vazia");
    if (validUntil.size() != 8 ||
        !std::all_of(validUntil.begin(), validUntil.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Text("erro:data de validade inv\xC3\xA1lida");
    const std::lock_guard lock(mutex_);
    // Links are numbered from 1; once n exceeds kept, link n - kept is dropped, so with kept =
    // 10000 link 10001 evicts link 1 and 10000 remain.
    const long n = nextLink_++;
    const std::string code = LinkCode(n);
    links_[code] = {url, validUntil};
    if (n > static_cast<long>(options_.kept)) links_.erase(LinkCode(n - static_cast<long>(options_.kept)));
    return Text("sucesso:" + code);
}

SmsAnswer SmsGateway::follow(std::string_view code) {
    ShortLink link;
    {
        const std::lock_guard lock(mutex_);
        const auto found = links_.find(code);
        if (found == links_.end()) return Page(404, "Link n\xC3\xA3o encontrado.");
        link = found->second;
    }
    // today is turned into yyyymmdd from the clock's yyyy-mm-dd prefix; a link expires only when
    // its date is strictly earlier, so it still works on its last day.
    const std::string today = now().substr(0, 10);
    if (link.validUntil < today.substr(0, 4) + today.substr(5, 2) + today.substr(8, 2))
        return Page(410, "Link expirado.");
    SmsAnswer answer;
    // A redirect with an empty body; the network layer turns location into the Location header.
    answer.status = 302;
    answer.location = link.url;
    answer.contentType = "text/plain; charset=utf-8";
    return answer;
}

long SmsGateway::credits() const {
    const std::lock_guard lock(mutex_);
    return credits_;
}

std::vector<SmsMessage> SmsGateway::messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
}

// Counts only kept messages, so once old ones are trimmed a number can show fewer than it was
// sent.
std::size_t SmsGateway::received(std::string_view receiver) const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        messages_.begin(), messages_.end(), [&](const SmsMessage& m) { return m.receiver == receiver; }));
}

std::size_t SmsGateway::shortenings() const {
    const std::lock_guard lock(mutex_);
    return shortenings_;
}

void SmsGateway::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The predicate ends the wait at once after stop() and keeps it waiting through spurious
    // wakeups; stopping_ is never reset, so every later pause returns immediately.
    stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void SmsGateway::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

} // namespace orvalis::demo
