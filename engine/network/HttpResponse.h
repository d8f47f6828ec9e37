#pragma once
// The outcome of one HttpRequest, handed to its callback on the main thread.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {

class HttpResponse : public Ref {
public:
    enum class ErrorKind {
        None,           // success
        HttpStatus,     // the server answered with a status outside 2xx (body kept)
        CannotConnect,  // refused, unreachable, unknown host
        TimedOut,       // the connect or the total time-out passed
        TooLarge,       // a body over the client's limit
        Transfer,       // any other transfer fault (dropped connection, malformed reply, bad address)
    };

    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }

    // True when the transfer completed and the server answered with a 2xx status.
    bool isSucceed() const { return succeed_; }
    // The HTTP status code; 0 when no status line arrived (refused, timed out, cancelled, too large).
    long getResponseCode() const { return code_; }
    // The body bytes exactly as received (empty on failure).
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // Header lines of the final response, without line ends (the status line excluded).
    const std::vector<std::string>& getResponseHeaders() const { return headers_; }
    // The value of the first header of that name (case-insensitive), or "".
    std::string getResponseHeader(const std::string& name) const;
    // What went wrong, empty on success (for a non-2xx reply: "HTTP status <code>").
    const std::string& getErrorBuffer() const { return error_; }
    ErrorKind getErrorKind() const { return kind_; }

    // Filled by the client.
    void setSucceed(bool v) { succeed_ = v; }
    void setResponseCode(long c) { code_ = c; }
    void setResponseData(std::vector<char> d) { data_ = std::move(d); }
    void setResponseHeaders(std::vector<std::string> h) { headers_ = std::move(h); }
    void setErrorBuffer(std::string e) { error_ = std::move(e); }
    void setErrorKind(ErrorKind k) { kind_ = k; }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string error_;
    ErrorKind kind_ = ErrorKind::None;
};

}  // namespace engine
