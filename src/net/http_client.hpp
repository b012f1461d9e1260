#pragma once
// HTTP/1.1 GET of a text file: no redirect followed, any reply but 2xx fails, the body
// decoded by its Content-Type character set into UTF-8.
#include "net/pump.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace vuz::net {

// A reply's body as the server sent its bytes, with its Content-Type, for whoever must look at
// the bytes before they become text (a signature covers the bytes).
struct HttpReply {
    std::string body;
    std::optional<std::string> content_type;
    // The body decoded as Get decodes it.
    std::string text() const;
};

class HttpClient {
  public:
    explicit HttpClient(Pump pump = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Each fetch stands alone: the client keeps no address between them.
    // Throws vuz::Error with a readable message on any failure, a relative `url` included.
    std::string Get(const std::string& url);
    // `name` resolved against the address `base` (a file's address counts for its folder); an
    // absolute `name` stands as it is.
    std::string Get(const std::string& base, const std::string& name);
    // As Get, without decoding the body.
    HttpReply GetReply(const std::string& url);

    // How long a reply may stay silent before the fetch fails with "Read timed out.": a site
    // that accepts and never answers must not hold the program forever.
    std::chrono::milliseconds IdleLimit = std::chrono::seconds(60);

  private:
    Pump pump_;
};

} // namespace vuz::net
