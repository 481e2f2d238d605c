#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The lab's REST contract on 127.0.0.1, with a small demo catalogue.
//
// Tests start it in-process on a free port; scripts/run starts the executable
// for a demo. Every request is recorded (path, headers, raw body, multipart
// fields and files) so tests can compare what reached the wire, and each
// endpoint can be scripted with a reply, an HTTP status, a delay, a malformed
// body or a dropped connection.
class FakeLab {
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        // Folder with the demo data set (JSON files).
        std::string dataDir;
        // Where uploaded files are kept (by MD5). Empty: a fresh temporary
        // folder, removed when the lab stops.
        std::string uploadDir;
        // Refuse requests whose access token this lab did not issue with the
        // expired-token code, as the real backend does after a restart.
        bool checkTokens = true;
        // When set, "auth" grants a token only to these credentials.
        std::string clientId;
        std::string clientSecret;
        // A software update the app setup offers: "optional", "mandatory"
        // (from the demo data's "update_offers"), or none when empty.
        std::string updateOffer;
        // How many leading bytes of an uploaded file the request log keeps
        // in its part's content (0: none, so that a long run of uploads
        // does not grow the log by the files' heads).
        std::size_t fileHeadBytes = 65536;
        // Each answer's pieces leave at once (TCP_NODELAY), as production
        // servers send them; off, a piece smaller than a segment waits for
        // the client's acknowledgement of the one before (a benchmark turns
        // it off to show that the client does not depend on it).
        bool tcpNoDelay = true;
    };

    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
        // The value of a text field; for a file, its bytes when they are small
        // (files are streamed to disk and never held whole).
        std::string content;
        uint64_t size = 0;
        std::string md5;
        bool isFile = false;
    };

    struct Request {
        std::string method;
        std::string path;
        // The endpoint name for "/api/<name>" requests, empty otherwise.
        std::string endpoint;
        std::multimap<std::string, std::string> headers;
        std::string body;
        std::vector<Part> parts;

        std::string header(const std::string &name) const;
        // The body parsed as JSON (throws when it is not JSON).
        Json json() const;
        const Part *part(const std::string &name) const;
    };

    // What one scripted answer does; unset members leave the normal answer.
    struct Script {
        int delayMs = 0;
        std::optional<int> httpStatus;
        // Raw body to serve instead of the normal one.
        std::optional<std::string> body;
        std::string contentType = "application/json";
        // Serve a body that is not JSON.
        bool malformed = false;
        // Close the connection without a complete answer.
        bool dropConnection = false;
        // The answer waits until the gate is opened (or the lab stops), then
        // goes on as scripted: a reply late by as long as a test needs.
        std::shared_ptr<std::atomic<bool>> gate;

        static Script reply(const Json &body);
        static Script status(int code, std::string body = std::string());
        static Script delay(int ms);
        static Script malformedBody();
        static Script drop();
        // The normal answer, held until `gate` is set.
        static Script heldUntil(std::shared_ptr<std::atomic<bool>> gate);
    };

    FakeLab();
    explicit FakeLab(Options options);
    ~FakeLab();
    FakeLab(const FakeLab &) = delete;
    FakeLab &operator=(const FakeLab &) = delete;

    // Binds 127.0.0.1 on `port` (0: a free port the system chooses).
    bool start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const;

    // Scripts: a persistent answer for an endpoint until cleared, and one-shot
    // answers that are used first, in order.
    void script(const std::string &endpoint, const Script &script);
    void scriptOnce(const std::string &endpoint, const Script &script);
    void clearScripts();

    // The request log.
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string &endpoint) const;
    void clearRequests();

    // Completes the external login page (Google or Apple) that was opened
    // with this access token, as its button does; false when no such page
    // was reached. Polling then answers once for that token.
    bool completeExternalLogin(const std::string &accessToken);

    // Registers an access token as issued by this lab (tests use fixed ones).
    void issueAccessToken(const std::string &token);
    // Registers a user token as issued by this lab for the customer with this
    // e-mail (empty: the demo customer a login would choose).
    void issueUserToken(const std::string &token, const std::string &email = std::string());
    // The user token of the demo customer, as a login would issue it.
    std::string demoUserToken();
    // Where an uploaded file with this MD5 is kept (empty when unknown).
    std::string uploadedFile(const std::string &md5) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
