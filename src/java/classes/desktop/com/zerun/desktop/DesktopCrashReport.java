package com.zerun.desktop;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.CrashReportService;
import java.util.ArrayList;
import java.util.List;

/** Crash reporting on the desktop: configuration is recorded; a test can ask for a report's extras. */
public final class DesktopCrashReport implements CrashReportService {
    private ExtrasHandler extras;
    private final List<String> logged = new ArrayList<>();

    @Override
    public void setDebugMode(boolean on) {
        CallRecord.add("crashReport.setDebugMode", on);
    }

    @Override
    public void configureDefault(String channel, String version, String user, long delayMillis) {
        CallRecord.add("crashReport.configureDefault", channel, version, user, delayMillis);
    }

    @Override
    public void setAutoReportLevel(int level) {
        CallRecord.add("crashReport.setAutoReportLevel", level);
    }

    @Override
    public void setExitAfterReport(boolean exit) {
        CallRecord.add("crashReport.setExitAfterReport", exit);
    }

    @Override
    public void setLogCallbackEnabled(boolean enabled) {
        CallRecord.add("crashReport.setLogCallbackEnabled", enabled);
    }

    @Override
    public void init(String appId) {
        CallRecord.add("crashReport.init", appId);
    }

    @Override
    public void enableExceptionHandler() {
        CallRecord.add("crashReport.enableExceptionHandler");
    }

    @Override
    public synchronized void setExtrasHandler(ExtrasHandler handler) {
        CallRecord.add("crashReport.setExtrasHandler", handler);
        extras = handler;
    }

    @Override
    public synchronized void log(int level, String message) {
        logged.add(level + ":" + message);
    }

    /** Tests: the extras a report made now would carry (keys and values alternating). */
    public String[] collectExtras() {
        ExtrasHandler handler;
        synchronized (this) {
            handler = extras;
        }
        if (handler == null) throw new IllegalStateException("no extras handler is set");
        String[] pairs = handler.extras();
        return pairs == null ? new String[0] : pairs;
    }

    /** Tests: the agent's log lines, "LEVEL:TEXT", oldest first. */
    public synchronized String[] logged() {
        return logged.toArray(new String[0]);
    }

    public synchronized void reset() {
        extras = null;
        logged.clear();
    }
}
