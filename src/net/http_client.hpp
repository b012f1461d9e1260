#pragma once
// HTTP/1.1 GET of a text file: no redirect followed, any reply but 2xx fails, the body
// decoded by its Content-Type character set into UTF-8.
#include "net/pump.hpp"

#include <chrono>
#include <string>

namespace vuz::net {

class HttpClient {
  public:
    explicit HttpClient(Pump pump = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Throws vuz::Error with a readable message on any failure. A relative `url` is resolved
    // against the address of the last request.
    std::string Get(const std::string& url);
    const std::string& LastUrl() const { return last_url_; }

    // How long a reply may stay silent before the fetch fails with "Read timed out.": a site
    // that accepts and never answers must not hold the program forever.
    std::chrono::milliseconds IdleLimit = std::chrono::seconds(60);

  private:
    Pump pump_;
    std::string last_url_;
};

} // namespace vuz::net
