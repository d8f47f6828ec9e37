/*
 * Runs HTTP transfers on one libcurl worker thread while requests and their callbacks stay on the
 * main thread. send() copies a request into a Job, keeps the request itself in a main-thread table
 * and hands the Job over under a mutex. The worker drives its Jobs through a multi handle, records
 * each outcome and posts it back, where deliver() looks the id up in the table and calls the
 * callback. That table decides whether a reply still counts: cancelling removes the entry, so a
 * result already on its way back is dropped. The worker must be joined before the multi handle is
 * freed.
 */
#include "engine/network/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* r = new HttpRequest();
    return autoreleased(r);
}

// Finds the first header whose name matches without regard to case. Requiring the colon to sit
// exactly at name.size() rules out longer names sharing a prefix: for "Content-Type: text/html"
// the colon is at 12, the value scan starts at 13, skips the blank and returns "text/html". A
// missing header and one with no value both give an empty string.
std::string HttpResponse::getResponseHeader(const std::string& name) const {
    for (const auto& line : headers_) {
        auto colon = line.find(':');
        if (colon == std::string::npos || colon != name.size()) continue;
        if (strncasecmp(line.c_str(), name.c_str(), name.size()) != 0) continue;
        size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        return line.substr(v);
    }
    return std::string();
}

namespace {

// Everything the worker needs of one request, copied on the main thread at send(). The worker never
// touches the reference-counted request object itself.
struct Job {
    uint64_t id = 0;
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connectMs = 0;
    long totalMs = 0;
    size_t maxResponse = 0;

    // Worker side.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // libcurl writes here during the transfer, so the Job must stay at one address until its easy
    // handle is gone; the shared_ptr that holds it ensures that.
    char errbuf[CURL_ERROR_SIZE] = {0};
    bool tooLarge = false;

    // Outcome.
    bool ok = false;
    HttpResponse::ErrorKind kind = HttpResponse::ErrorKind::None;
    long code = 0;
    std::vector<char> data;
    std::vector<std::string> responseHeaders;
    std::string error;
};

size_t onBody(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * nmemb;
    // Checked before appending, so data never grows past the limit. With a limit of 10 and 8 bytes
    // held, a chunk of 4 makes 12 and is refused. The flag is needed because libcurl reports the
    // short return only as a write error, which complete() could not tell from other failures.
    if (job->data.size() + n > job->maxResponse) {
        job->tooLarge = true;
        return 0;  // aborts the transfer
    }
    job->data.insert(job->data.end(), ptr, ptr + n);
    return n;
}

size_t onHeader(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * nmemb;
    // The bytes from libcurl are not zero-terminated, so the length has to be given.
    std::string line(ptr, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        job->responseHeaders.clear();  // a new response (after a redirect or an interim reply)
    } else if (!line.empty() && job->responseHeaders.size() < 256) {
        job->responseHeaders.push_back(std::move(line));
    }
    // Header lines past the 256th are dropped, yet the full size is still returned; a smaller
    // value would abort the transfer.
    return n;
}

void curlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// State shared by the client and its worker. It is held by shared_ptr so that posted replies can
// refer to it weakly and turn into no-ops once the client is gone.
struct HttpClient::Impl : std::enable_shared_from_this<HttpClient::Impl> {
    HttpClient* owner = nullptr;

    // Main thread only: the requests waiting for their callback, by job id.
    std::unordered_map<uint64_t, RefPtr<HttpRequest>> pending;
    uint64_t nextId = 1;

    // Shared with the worker.
    std::mutex mutex;
    std::deque<std::shared_ptr<Job>> incoming;
    std::unordered_set<uint64_t> cancelled;
    // Set once and never cleared; a stopped Impl is not restarted, the next client builds its own.
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread worker;

    ~Impl() { stop(); }

    // Starts the worker on first use. The multi handle must exist before the thread runs, and
    // later sends find the thread joinable and return.
    void startWorker() {
        if (worker.joinable()) return;
        multi = curl_multi_init();
        worker = std::thread([this] { run(); });
    }

    void wake() {
        if (multi) curl_multi_wakeup(multi);
    }

    // The order matters: set the flag under the lock, wake the worker out of its poll, join it,
    // and only then free the multi handle it was using. Running it twice does no harm, which is
    // relied on because both ~HttpClient and ~Impl call it.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake();
        if (worker.joinable()) worker.join();
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        incoming.clear();
    }

    // The header list is freed after the easy handle because libcurl keeps a pointer to it rather
    // than a copy. Clearing both pointers makes a second call do nothing.
    static void finishEasy(Job& job) {
        if (job.easy) curl_easy_cleanup(job.easy);
        job.easy = nullptr;
        if (job.headerList) curl_slist_free_all(job.headerList);
        job.headerList = nullptr;
    }

    // Builds the easy handle on the worker. libcurl keeps pointers to the Job's error buffer, body
    // and header list, so none of them may move or change until finishEasy(). Returns false only
    // when no handle could be made.
    bool setUp(Job& job) {
        CURL* e = curl_easy_init();
        if (!e) return false;
        job.easy = e;
        curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
        // Keeps libcurl from using signals for its time-outs, which would be unsound in a process
        // with several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errbuf);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects have a protocol list of their own; it keeps a reply from steering the transfer
        // to another scheme.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job.totalMs);
        // Refuses early when the server announces a larger size. A body of unannounced length is
        // caught by onBody() instead.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxResponse));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &job);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Glimmerdeep");
        bool sendsBody = false;
        switch (job.type) {
            case HttpRequest::Type::Get:
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case HttpRequest::Type::Post:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                sendsBody = true;
                break;
            case HttpRequest::Type::Put:
                // Setting the post fields below makes libcurl issue a POST, so the verb is
                // replaced by name here; the same holds for DELETE with a body.
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                sendsBody = true;
                break;
            case HttpRequest::Type::Delete:
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
                sendsBody = !job.body.empty();
                break;
            case HttpRequest::Type::Head:
                curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
                break;
        }
        if (sendsBody) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
        }
        // No "Expect: 100-continue" round trip; callers' headers come after, so they may override.
        job.headerList = curl_slist_append(job.headerList, "Expect:");
        for (const auto& h : job.headers) job.headerList = curl_slist_append(job.headerList, h.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headerList);
        return true;
    }

    // Turns libcurl's result into the Job's outcome. A transport failure clears the status and
    // body, while a status outside 200 to 299 keeps both: a 404 arrives with code 404 and its
    // error page as data.
    void complete(Job& job, CURLcode rc) {
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &job.code);
        using Kind = HttpResponse::ErrorKind;
        // Tested before the general error branch, since an abort by onBody() also comes with a
        // failing rc and would otherwise be reported as Transfer.
        if (job.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            job.kind = Kind::TooLarge;
            job.error = "response body exceeds the limit of " + std::to_string(job.maxResponse) + " bytes";
            job.code = 0;
            job.data.clear();
        } else if (rc != CURLE_OK) {
            job.kind = rc == CURLE_OPERATION_TIMEDOUT ? Kind::TimedOut
                       : (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST) ? Kind::CannotConnect
                                                                                              : Kind::Transfer;
            // libcurl may leave the buffer untouched; the generic text for the code then stands
            // in.
            job.error = job.errbuf[0] ? job.errbuf : curl_easy_strerror(rc);
            if (job.kind == Kind::TimedOut) job.error = "timed out: " + job.error;
            job.code = 0;
            job.data.clear();
        } else if (job.code < 200 || job.code > 299) {
            job.kind = Kind::HttpStatus;
            job.error = "HTTP status " + std::to_string(job.code);
        } else {
            job.ok = true;
        }
        finishEasy(job);
    }

    // Hands a finished Job to the main thread. The weak pointer lets a reply outlive the client
    // harmlessly, and the lock taken in the lambda keeps Impl alive through the callback, even if
    // that callback destroys the client.
    void post(std::shared_ptr<Job> job) {
        std::weak_ptr<Impl> weak = shared_from_this();
        runOnMainThread([weak, job]() {
            if (auto self = weak.lock()) self->deliver(*job);
        });
    }

    // Worker loop: take over new and cancelled ids, start and drop transfers, let libcurl work,
    // collect finished ones, then sleep. The active list is local to this thread, so the mutex is
    // held only for the exchange and never during network work.
    void run() {
        std::vector<std::shared_ptr<Job>> active;
        for (;;) {
            std::vector<std::shared_ptr<Job>> fresh;
            std::unordered_set<uint64_t> cancel;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                fresh.assign(incoming.begin(), incoming.end());
                incoming.clear();
                cancel.swap(cancelled);
            }
            for (auto& job : fresh) {
                // A request sent and cancelled within one pass shows up in both sets and is
                // skipped before any handle is made.
                if (cancel.count(job->id)) continue;
                if (!setUp(*job)) {
                    job->kind = HttpResponse::ErrorKind::Transfer;
                    job->error = "cannot create a transfer";
                    finishEasy(*job);
                    post(job);
                    continue;
                }
                curl_multi_add_handle(multi, job->easy);
                active.push_back(job);
            }
            // Ids of transfers that have already finished match nothing here and vanish with this
            // local set.
            if (!cancel.empty()) {
                for (auto it = active.begin(); it != active.end();) {
                    if (cancel.count((*it)->id)) {
                        curl_multi_remove_handle(multi, (*it)->easy);
                        finishEasy(**it);
                        it = active.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // The handle and result are copied out first because the message is no longer
                // valid once the handle is removed from the multi.
                CURL* easy = msg->easy_handle;
                CURLcode rc = msg->data.result;
                auto it = std::find_if(active.begin(), active.end(),
                                       [easy](const std::shared_ptr<Job>& j) { return j->easy == easy; });
                curl_multi_remove_handle(multi, easy);
                if (it == active.end()) {
                    curl_easy_cleanup(easy);
                    continue;
                }
                // Keeps the Job alive past the erase, which drops the list's reference.
                std::shared_ptr<Job> job = *it;
                active.erase(it);
                complete(*job, rc);
                post(std::move(job));
            }
            // Sleeps until there is socket activity, a wake-up or at most 1000 ms. A wake() that
            // arrives after the queue was read but before this call is not lost: it makes the poll
            // return at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // On shutdown unfinished transfers are detached without posting a reply, and must be
        // before stop() cleans up the multi handle.
        for (auto& job : active) {
            curl_multi_remove_handle(multi, job->easy);
            finishEasy(*job);
        }
    }

    // Main thread.
    void deliver(const Job& job) {
        auto it = pending.find(job.id);
        if (it == pending.end()) return;  // cancelled
        // The table may hold the last reference, so the request is retained before its entry goes.
        // Erasing ahead of the callback means that callback no longer sees its own request as
        // pending.
        RefPtr<HttpRequest> request = it->second;
        pending.erase(it);
        if (!request->isLifeTokenAlive()) return;
        const HttpResponseCallback& cb = request->getResponseCallback();
        if (!cb) return;
        auto response = RefPtr<HttpResponse>::adopt(new HttpResponse(request.get()));
        response->setSucceed(job.ok);
        response->setResponseCode(job.code);
        response->setResponseData(job.data);
        response->setResponseHeaders(job.responseHeaders);
        response->setErrorBuffer(job.error);
        response->setErrorKind(job.kind);
        HttpResponseCallback call = cb;  // the callback may replace the request's callback
        call(owner, response.get());
    }

    // Collects ids first because erasing inside the loop would invalidate its iterator. Removing
    // the table entries is what silences the callbacks; the cancelled set merely lets the worker
    // give up the transfers early. The count includes requests whose reply is already queued.
    size_t cancelIf(const std::function<bool(const HttpRequest&)>& pred) {
        std::vector<uint64_t> ids;
        for (auto& [id, req] : pending) {
            if (pred(*req)) ids.push_back(id);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (uint64_t id : ids) cancelled.insert(id);
        }
        for (uint64_t id : ids) pending.erase(id);
        if (!ids.empty()) wake();
        return ids.size();
    }
};

namespace {
HttpClient* g_client = nullptr;
}

// Stops the worker at process exit. Built after the client (and so after the main-thread queue that
// the client's constructor touches), it is destroyed before that queue.
namespace {
struct HttpClientExitGuard {
    ~HttpClientExitGuard() { HttpClient::destroyInstance(); }
};
}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!g_client) {
        g_client = new HttpClient();
        // Constructed once, yet it also covers clients built after a destroyInstance(), since its
        // destructor acts on whichever instance exists at exit.
        static HttpClientExitGuard guard;
    }
    return g_client;
}

void HttpClient::destroyInstance() {
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {
    curlGlobalInit();
    MainThreadQueue::getInstance();  // built first, so it outlives the worker's last post
    impl_->owner = this;
}

HttpClient::~HttpClient() {
    // Stopped explicitly because a reply being delivered may still hold Impl, which would delay
    // its destructor.
    impl_->stop();
    impl_->pending.clear();
}

void HttpClient::setTimeoutForConnect(double seconds) {
    // Fractions of a millisecond are cut off, so 2.5 becomes 2500 and 0.0004 would become 0. The
    // floor of 1 matters because libcurl reads 0 as its own default here, and as no limit for the
    // whole transfer.
    connectMs_ = std::max(1L, static_cast<long>(seconds * 1000.0));
}

void HttpClient::setTimeoutForRead(double seconds) {
    totalMs_ = std::max(1L, static_cast<long>(seconds * 1000.0));
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        logError("HttpClient: send without a request");
        return;
    }
    // Only a warning: the request is still processed.
    if (!MainThreadQueue::getInstance().isMainThread()) {
        logWarning("HttpClient: send(%s) off the main thread; requests belong to the main thread",
                   request->getUrl().c_str());
    }
    auto job = std::make_shared<Job>();
    job->id = impl_->nextId++;
    job->url = request->getUrl();
    job->type = request->getRequestType();
    job->headers = request->getHeaders();
    job->connectMs = connectMs_;
    // A request's own transfer time-out, when it has one, is the tighter of the two.
    job->totalMs = request->getTimeoutMs() > 0 ? std::min(totalMs_, request->getTimeoutMs()) : totalMs_;
    job->maxResponse = maxResponse_;
    // Registered before the checks below so that deliver() finds the request for early failures
    // too, and they reach the callback like other results.
    impl_->pending.emplace(job->id, RefPtr<HttpRequest>(request));

    const auto& body = request->getRequestData();
    // A body exactly at the limit passes; one byte more is refused, and the body is not copied
    // into the Job.
    if (body.size() > maxRequest_) {
        job->kind = HttpResponse::ErrorKind::TooLarge;
        job->error = "request body of " + std::to_string(body.size()) + " bytes exceeds the limit of " +
                     std::to_string(maxRequest_) + " bytes";
        logError("HttpClient: %s (%s)", job->error.c_str(), job->url.c_str());
        impl_->post(std::move(job));
        return;
    }
    if (job->url.empty()) {
        job->kind = HttpResponse::ErrorKind::Transfer;
        job->error = "empty address";
        logError("HttpClient: request without an address");
        impl_->post(std::move(job));
        return;
    }
    job->body = body;
    // Must come before wake(), which does nothing while there is no multi handle.
    impl_->startWorker();
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->incoming.push_back(std::move(job));
    }
    impl_->wake();
}

size_t HttpClient::cancelByTag(const std::string& tag) {
    return impl_->cancelIf([&tag](const HttpRequest& r) { return r.getTag() == tag; });
}

size_t HttpClient::cancelAll() {
    return impl_->cancelIf([](const HttpRequest&) { return true; });
}

size_t HttpClient::getPendingCount() const { return impl_->pending.size(); }

}  // namespace engine
