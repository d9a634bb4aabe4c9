package com.zerun.sdk;

/** Local notifications. */
public interface NotificationService {
    void registerChannel(String id, String name, String description, int importance);

    void schedule(String channelId, String title, String text, long fireTimeMillis);

    void cancelAll();
}
