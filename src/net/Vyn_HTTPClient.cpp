#include "Vyn_HTTPClient.h"

TVynHTTPClient::TVynHTTPClient() : FSocket(std::make_unique<TVynHTTPClientSocket>()) {
    // Copies of the callbacks are taken at each call, so a handler may rebind them.
    FSocket->OnError = [this](const std::string& Text) {
        if (auto cb = OnError) cb(Text);
    };
    FSocket->OnReceive = [this](const std::string& Text) {
        if (auto cb = OnReceive) cb(Text);
    };
}

TVynHTTPClient::~TVynHTTPClient() = default;

void TVynHTTPClient::GetURL(const std::string& Address) {
    FSocket->GetURL(Address);
}
