/*
 * Runs HTTP GET requests on one libcurl multi handle shared by all sockets. GetURL sets up the
 * socket's easy handle and adds it; repeated HTTPPoll calls move the transfers on, find the owner
 * of a finished one through its private pointer and call Done, which ends in OnReceive or OnError.
 * Host names are resolved beforehand with a blocking lookup. The shared handle has no lock, so
 * sockets and polling belong on one thread.
 */
#include "Vyn_HTTPClientSocket.h"

#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <arpa/inet.h>

#include <memory>

namespace {

CURLM* gMulti = nullptr;

CURLM* Multi() {
    if (!gMulti) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        gMulti = curl_multi_init();
    }
    return gMulti;
}

bool IsNumericHost(const std::string& Host) {
    unsigned char buf[16];
    std::string h = Host;
    // inet_pton takes no brackets, while a URL writes an IPv6 host inside them.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

// "host:port:address" for CURLOPT_RESOLVE, resolved here and now; empty when the URL names a numeric
// host or cannot be resolved (libcurl then reports the failure itself).
std::string ResolveEntry(const std::string& Url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, Url.c_str(), 0) != CURLUE_OK) return "";
    char* host = nullptr;
    char* port = nullptr;
    std::string entry;
    // CURLU_DEFAULT_PORT supplies the scheme's port when the URL names none, such as 443 for
    // https.
    if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
        !IsNumericHost(host)) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        // Blocks until the lookup ends; only the first address returned is used.
        if (getaddrinfo(host, port, &hints, &res) == 0 && res) {
            char text[INET6_ADDRSTRLEN] = {};
            const void* addr =
                res->ai_family == AF_INET6
                    ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(res->ai_addr)->sin6_addr)
                    : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr);
            if (inet_ntop(res->ai_family, addr, text, sizeof(text))) {
                std::string a = text;
                if (res->ai_family == AF_INET6) a = "[" + a + "]";
                entry = std::string(host) + ":" + port + ":" + a;
            }
            freeaddrinfo(res);
        }
    }
    // curl_free accepts null, so this also holds when a part could not be read.
    curl_free(host);
    curl_free(port);
    return entry;
}

} // namespace

void HTTPPoll() {
    if (!gMulti) return;
    int running = 0;
    curl_multi_perform(gMulti, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(gMulti, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        TVynHTTPClientSocket* owner = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&owner));
        // Copied first, because Done removes the handle from the multi handle, after which msg is
        // no longer valid.
        CURLcode result = msg->data.result;
        // Done may start or abort requests, which changes the message queue; read it anew after.
        if (owner) owner->Done(result);
    }
}

TVynHTTPClientSocket::TVynHTTPClientSocket() {
    // Called for its side effect: curl_global_init has to run before the first easy handle is
    // made.
    Multi();
    FEasy = curl_easy_init();
}

TVynHTTPClientSocket::~TVynHTTPClientSocket() {
    Abort();
    curl_easy_cleanup(FEasy);
}

void TVynHTTPClientSocket::Abort() {
    // The handle leaves the multi handle before the resolve list is freed, since a running
    // transfer may still use that list.
    if (FBusy) curl_multi_remove_handle(Multi(), FEasy);
    FBusy = false;
    curl_slist_free_all(FResolve);
    FResolve = nullptr;
    FData.clear();
}

void TVynHTTPClientSocket::GetURL(const std::string& Address) {
    Abort();
    FTooLarge = false;
    FReason.clear();
    // Drops the previous request's options, among them the pointer to the resolve list that Abort
    // just freed.
    curl_easy_reset(FEasy);
    curl_easy_setopt(FEasy, CURLOPT_URL, Address.c_str());
    // Other schemes, such as file, are refused by libcurl.
    curl_easy_setopt(FEasy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(FEasy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FEasy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(FEasy, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(FEasy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(FEasy, CURLOPT_WRITEFUNCTION, &TVynHTTPClientSocket::WriteData);
    curl_easy_setopt(FEasy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(FEasy, CURLOPT_HEADERFUNCTION, &TVynHTTPClientSocket::HeaderData);
    curl_easy_setopt(FEasy, CURLOPT_HEADERDATA, this);
    std::string entry = ResolveEntry(Address);
    if (!entry.empty()) {
        // libcurl does not copy the list, so FResolve keeps it until Abort.
        FResolve = curl_slist_append(nullptr, entry.c_str());
        curl_easy_setopt(FEasy, CURLOPT_RESOLVE, FResolve);
    }
    if (curl_multi_add_handle(Multi(), FEasy) == CURLM_OK)
        FBusy = true;
    else
        Fail(0, "Request could not start", -1);
}

size_t TVynHTTPClientSocket::WriteData(char* Ptr, size_t Size, size_t N, void* User) {
    auto* self = static_cast<TVynHTTPClientSocket*>(User);
    size_t n = Size * N;
    // A reply of exactly MAX_REPLY_SIZE still fits. The flag lets Done tell this case from other
    // write errors.
    if (self->FData.size() + n > MAX_REPLY_SIZE) {
        self->FTooLarge = true;
        return 0; // aborts the transfer
    }
    self->FData.append(Ptr, n);
    return n;
}

size_t TVynHTTPClientSocket::HeaderData(char* Ptr, size_t Size, size_t N, void* User) {
    auto* self = static_cast<TVynHTTPClientSocket*>(User);
    std::string line(Ptr, Size * N);
    if (line.rfind("HTTP/", 0) == 0) {
        // "HTTP/1.1 404 Not Found": the reason phrase follows the second blank.
        size_t a = line.find(' ');
        size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        // In the example the blanks are at 8 and 12, so the reason starts at 13. Each later status
        // line overwrites it; one without a second blank leaves it empty.
        self->FReason = b == std::string::npos ? "" : line.substr(b + 1);
        while (!self->FReason.empty() && (self->FReason.back() == '\r' || self->FReason.back() == '\n'))
            self->FReason.pop_back();
    }
    // Any other count would make libcurl abort the transfer.
    return Size * N;
}

// A missing page reads "404 Not Found (#404)"; the number in brackets is the libcurl code when the
// transfer itself failed.
void TVynHTTPClientSocket::Fail(long Status, const std::string& Reason, long Code) {
    if (OnError) {
        auto cb = OnError;
        cb(std::to_string(Status) + " " + Reason + " (#" + std::to_string(Code) + ")");
    }
}

void TVynHTTPClientSocket::Done(int Result) {
    long status = 0;
    curl_easy_getinfo(FEasy, CURLINFO_RESPONSE_CODE, &status);
    std::string data = std::move(FData);
    std::string reason = FReason;
    bool tooLarge = FTooLarge;
    // Results are taken out first, because Abort clears FData. The socket is then idle, so a
    // callback can start the next request at once.
    Abort();
    if (tooLarge)
        Fail(status, "Reply too large", CURLE_WRITE_ERROR);
    else if (Result != CURLE_OK)
        Fail(status, curl_easy_strerror(CURLcode(Result)), Result);
    else if (status >= 400)
        Fail(status, reason, status);
    else if (OnReceive) {
        auto cb = OnReceive;
        cb(data);
    }
}
