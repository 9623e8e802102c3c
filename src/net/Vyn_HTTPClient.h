#pragma once
// One HTTP request at a time: a new one aborts the running one.
#include <functional>
#include <memory>
#include <string>

#include "Vyn_HTTPClientSocket.h"

class TVynHTTPClient {
public:
    TVynHTTPClient();
    ~TVynHTTPClient();
    TVynHTTPClient(const TVynHTTPClient&) = delete;
    TVynHTTPClient& operator=(const TVynHTTPClient&) = delete;

    void GetURL(const std::string& Address);
    void UpdateStateIdle() {}

    std::function<void(const std::string&)> OnError;
    std::function<void(const std::string&)> OnReceive;

private:
    std::unique_ptr<TVynHTTPClientSocket> FSocket;
};
