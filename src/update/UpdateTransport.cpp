/*
 * Fetches one file over FTP or FTPS with libcurl, blocking until the transfer ends. fetch first
 * refuses any request that is not ftp or ftps, lacks a host, carries credentials in its address,
 * has no positive cap or no write callback. It then sets up an easy handle for protocols, TLS,
 * time-outs and the size cap before calling curl_easy_perform. The write and progress callbacks
 * share one Progress record; each can stop the transfer and note why. A reason noted by a callback
 * wins over libcurl's return code, which otherwise is mapped by resultOf.
 */
#include "update/UpdateTransport.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <curl/curl.h>

#include <cstring>

namespace {

bool curlReady()
{
    // A static local is initialised once, even across threads; a failed global init is remembered
    // and makes every later fetch Failed.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// What the callbacks of one transfer share.
struct Progress
{
    Progress(const TransferRequest& r, const TransferCallbacks& c) : request(r), callbacks(c) {}

    // Held by reference: Progress lives on fetch's stack, inside the lifetime of the request and
    // callbacks.
    const TransferRequest& request;
    const TransferCallbacks& callbacks;
    qint64 received = 0;
    // -1 can never equal a real byte count, so the first progress call always counts as movement.
    curl_off_t lastSeen = -1;
    QElapsedTimer sinceLastByte;
    // Why a callback stopped the transfer; Done while none did.
    TransferResult stoppedFor = TransferResult::Done;

    bool cancelled() const { return callbacks.cancel && callbacks.cancel->load(); }
};

size_t onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<Progress*>(user);
    const size_t bytes = size * count;
    if (state->cancelled()) {
        state->stoppedFor = TransferResult::Cancelled;
        // Returning fewer bytes than given makes libcurl abort with a write error; stoppedFor
        // keeps the actual cause.
        return 0;
    }
    // A short count aborts the transfer: nothing beyond the cap is ever kept.
    if (bytes > static_cast<size_t>(state->request.maxBytes - state->received)) {
        state->stoppedFor = TransferResult::TooLarge;
        return 0;
    }
    if (!state->callbacks.write(data, static_cast<qint64>(bytes))) {
        state->stoppedFor = TransferResult::WriteFailed;
        return 0;
    }
    state->received += static_cast<qint64>(bytes);
    return bytes;
}

// Called often while bytes flow and about once a second while they do not, in every phase.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* state = static_cast<Progress*>(user);
    if (state->cancelled()) {
        state->stoppedFor = TransferResult::Cancelled;
        return 1;
    }
    // total is 0 while the size is unknown, so only an announced size over the cap trips this.
    if (total > state->request.maxBytes) {
        state->stoppedFor = TransferResult::TooLarge;
        return 1;
    }
    if (now != state->lastSeen) {
        state->lastSeen = now;
        state->sinceLastByte.restart();
    } else if (state->sinceLastByte.hasExpired(state->request.stallTimeoutMs)) {
        state->stoppedFor = TransferResult::TimedOut;
        return 1;
    }
    if (state->callbacks.progress)
        state->callbacks.progress(static_cast<qint64>(now),
                                  total > 0 ? static_cast<qint64>(total) : -1);
    return 0;
}

TransferResult resultOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return TransferResult::Done;
    case CURLE_FILESIZE_EXCEEDED:
        return TransferResult::TooLarge;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferResult::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return TransferResult::Unreachable;
    case CURLE_LOGIN_DENIED:
        return TransferResult::LoginFailed;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return TransferResult::NotFound;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return TransferResult::TlsFailed;
    default:
        return TransferResult::Failed;
    }
}

class CurlTransport : public UpdateTransport
{
public:
    TransferResult fetch(const TransferRequest& request,
                         const TransferCallbacks& callbacks) override;
};

TransferResult CurlTransport::fetch(const TransferRequest& request,
                                    const TransferCallbacks& callbacks)
{
    const QString scheme = request.url.scheme();
    // ftps means TLS from the first byte; plain ftp may still upgrade through requireTls.
    const bool implicitTls = scheme == QLatin1String("ftps");
    // An address with credentials in it could end up in a message: refused outright.
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        !request.url.userInfo().isEmpty() || (!implicitTls && scheme != QLatin1String("ftp")) ||
        request.maxBytes <= 0 || !callbacks.write || !curlReady())
        return TransferResult::Failed;

    if (callbacks.cancel && callbacks.cancel->load())
        return TransferResult::Cancelled; // stopped before it could start
    CURL* curl = curl_easy_init();
    if (!curl)
        return TransferResult::Failed;

    Progress state(request, callbacks);
    const QByteArray url = request.url.toEncoded();
    QByteArray user = request.user.toUtf8();
    QByteArray password = request.password.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    // Rounds up to whole seconds with at least one: 20000 ms gives 20, 1500 ms gives 2, 0 gives 1.
    const auto seconds = [](int ms) { return static_cast<long>(qMax(1, (ms + 999) / 1000)); };

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    // Both branches limit libcurl to FTP and FTPS.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_FTP | CURLPROTO_FTPS));
#endif
    // libcurl then uses no signals, which matters on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // as before: no proxy from the environment
    // Without a user name libcurl logs in with its anonymous default.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    if (implicitTls || request.requireTls) {
        // The transfer fails unless both control and data connections use TLS.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 requires the host name to match the certificate.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, request.connectTimeoutMs)));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(request.stallTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A rate under one byte per second for the stall time aborts the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds(request.stallTimeoutMs));
    if (request.totalTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    // Where the server announces the size, a file over the cap is not even started.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    state.sinceLastByte.start();
    const CURLcode code = curl_easy_perform(curl);
    // The credential buffers must outlive the handle, so they are only overwritten after cleanup.
    curl_easy_cleanup(curl);
    std::memset(password.data(), 0, static_cast<size_t>(password.size()));
    std::memset(user.data(), 0, static_cast<size_t>(user.size()));

    // A callback's reason is kept, because libcurl reports only the generic abort for it.
    if (state.stoppedFor != TransferResult::Done)
        return state.stoppedFor;
    return resultOf(code);
}

} // namespace

std::unique_ptr<UpdateTransport> makeCurlTransport()
{
    return std::make_unique<CurlTransport>();
}
