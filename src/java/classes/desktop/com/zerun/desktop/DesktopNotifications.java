package com.zerun.desktop;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.NotificationService;
import java.util.ArrayList;
import java.util.List;

/** Local notifications on the desktop: kept in a list that tests read. */
public final class DesktopNotifications implements NotificationService {
    private final List<String> channels = new ArrayList<>();
    private final List<String> scheduled = new ArrayList<>();

    @Override
    public synchronized void registerChannel(String id, String name, String description, int importance) {
        CallRecord.add("notifications.registerChannel", id, name, description, importance);
        channels.add(id);
    }

    @Override
    public synchronized void schedule(String channelId, String title, String text, long fireTimeMillis) {
        CallRecord.add("notifications.schedule", channelId, title, text, fireTimeMillis);
        if (!channels.contains(channelId)) throw new IllegalArgumentException("no notification channel " + channelId);
        scheduled.add(channelId + "|" + title + "|" + text + "|" + fireTimeMillis);
    }

    @Override
    public synchronized void cancelAll() {
        CallRecord.add("notifications.cancelAll");
        scheduled.clear();
    }

    /** Tests: the notifications still scheduled, "CHANNEL|TITLE|TEXT|FIRE_TIME_MILLIS". */
    public synchronized String[] scheduled() {
        return scheduled.toArray(new String[0]);
    }

    public synchronized void reset() {
        channels.clear();
        scheduled.clear();
    }
}
