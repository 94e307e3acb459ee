/* The yardstick: N files fetched over curl's multi interface with a fixed set of
 * reused easy handles, nothing else. Prints the wall time in milliseconds.
 *   bench_net_baseline BASE_URL COUNT PARALLEL      (fetches BASE_URL/f/0000.bin ...) */
#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Keeps a fixed number of transfers going until the requested count has finished. Each easy handle
   owns a slot in got, where sink adds up the bytes of its current transfer; when a transfer ends,
   main banks that slot, clears it and gives the same handle the next file. Failed transfers count
   as done too, so the loop still ends. */
static size_t sink(char *data, size_t size, size_t n, void *userp) {
    (void)data;
    *(size_t *)userp += size * n;
    /* libcurl takes a smaller return value as a write error and aborts the transfer. */
    return size * n;
}

static double nowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s BASE_URL COUNT PARALLEL\n", argv[0]);
        return 2;
    }
    const char *base = argv[1];
    int count = atoi(argv[2]);
    int parallel = atoi(argv[3]);
    /* The handle and byte arrays have 64 places, which sets the upper limit; text that atoi cannot
       read becomes 0 and is refused here as well. */
    if (count <= 0 || parallel <= 0 || parallel > 64) return 2;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM *multi = curl_multi_init();
    CURL *handles[64];
    size_t got[64] = {0};
    size_t total = 0;
    int next = 0, done = 0, failed = 0;
    char url[1024];
    double t0 = nowMs();
    for (int i = 0; i < parallel; ++i) {
        handles[i] = curl_easy_init();
        curl_easy_setopt(handles[i], CURLOPT_WRITEFUNCTION, sink);
        curl_easy_setopt(handles[i], CURLOPT_WRITEDATA, &got[i]);
        /* The slot number travels inside the pointer value itself, so a finished handle leads back
           to its entry in got. */
        curl_easy_setopt(handles[i], CURLOPT_PRIVATE, (char *)(size_t)i);
        /* With fewer files than handles, the spare ones are created but never added; the clean-up
           at the end still covers them. */
        if (next < count) {
            snprintf(url, sizeof url, "%s/f/%04d.bin", base, next++);
            curl_easy_setopt(handles[i], CURLOPT_URL, url);
            curl_multi_add_handle(multi, handles[i]);
        }
    }
    while (done < count) {
        int running = 0, numfds = 0, queued = 0;
        curl_multi_perform(multi, &running);
        CURLMsg *msg;
        while ((msg = curl_multi_info_read(multi, &queued))) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL *e = msg->easy_handle;
            char *priv;
            curl_easy_getinfo(e, CURLINFO_PRIVATE, &priv);
            size_t i = (size_t)priv;
            long code = 0;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
            if (msg->data.result != CURLE_OK || code != 200) ++failed;
            total += got[i];
            got[i] = 0;
            ++done;
            /* The message may not be used after its handle is removed, so the result is read
               above. Removing and adding again is what starts the reused handle on its new URL. */
            curl_multi_remove_handle(multi, e);
            if (next < count) {
                snprintf(url, sizeof url, "%s/f/%04d.bin", base, next++);
                curl_easy_setopt(e, CURLOPT_URL, url);
                curl_multi_add_handle(multi, e);
            }
        }
        /* Sleeps until a transfer has something to do, for at most a second, and is skipped once
           the last file is in so that no idle wait enters the time. */
        if (done < count) curl_multi_poll(multi, NULL, 0, 1000, &numfds);
    }
    double ms = nowMs() - t0;
    for (int i = 0; i < parallel; ++i)
        curl_easy_cleanup(handles[i]);
    curl_multi_cleanup(multi);
    printf("%.1f ms, %d files, %zu bytes, %d failed\n", ms, count, total, failed);
    return failed ? 1 : 0;
}
