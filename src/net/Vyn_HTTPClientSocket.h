#pragma once
// One HTTP GET at a time over libcurl's multi interface, advanced by NetPoll on the main thread.
// Host names are resolved synchronously before the transfer starts, so libcurl starts no resolver
// thread.
#include <cstddef>
#include <functional>
#include <string>

typedef void CURL;

// One step of every running transfer; their done events are raised from here.
void HTTPPoll();

class TVynHTTPClientSocket {
public:
    // A reply larger than this is cut off and reported as an error.
    static constexpr size_t MAX_REPLY_SIZE = 1u << 20;

    TVynHTTPClientSocket();
    ~TVynHTTPClientSocket();
    TVynHTTPClientSocket(const TVynHTTPClientSocket&) = delete;
    TVynHTTPClientSocket& operator=(const TVynHTTPClientSocket&) = delete;

    // Aborts a request still running and starts a GET of the address (http or https only).
    void GetURL(const std::string& Address);
    void Abort();
    bool Busy() const { return FBusy; }

    // "status reason (#code)"; the status is 0 when no reply came.
    std::function<void(const std::string&)> OnError;
    std::function<void(const std::string&)> OnReceive;

private:
    CURL* FEasy = nullptr;
    struct curl_slist* FResolve = nullptr;
    bool FBusy = false;
    bool FTooLarge = false;
    std::string FData;
    std::string FReason;

    void Done(int Result);
    void Fail(long Status, const std::string& Reason, long Code);
    static size_t WriteData(char* Ptr, size_t Size, size_t N, void* User);
    static size_t HeaderData(char* Ptr, size_t Size, size_t N, void* User);
    friend void HTTPPoll();
};
