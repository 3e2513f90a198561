// The local network's responder (avahi-daemon) seen from one of our clients
// of it: what the announcing server and the browsing client share.
#pragma once

#include <avahi-client/client.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <sys/time.h>

// A client whose daemon went is dead: a new one waits for the next daemon.
// Made from a timeout, outside the old client's callback. TImpl has the
// fields Poll (AvahiThreadedPoll*) and Client (AvahiClient*) and a static
// ClientChanged callback.
template <class TImpl> void RenewResponderClient(TImpl& Impl) {
    const AvahiPoll* api = avahi_threaded_poll_get(Impl.Poll);
    timeval now{};
    avahi_elapse_time(&now, 0, 0);
    api->timeout_new(
        api, &now,
        [](AvahiTimeout* Timeout, void* Self) {
            auto& self = *static_cast<TImpl*>(Self);
            avahi_threaded_poll_get(self.Poll)->timeout_free(Timeout);
            if (self.Client)
                avahi_client_free(self.Client);
            int error = 0;
            self.Client = avahi_client_new(avahi_threaded_poll_get(self.Poll), AVAHI_CLIENT_NO_FAIL,
                                           &TImpl::ClientChanged, Self, &error);
        },
        &Impl);
}
