package com.zerun.sdk;

/** Crash reporting. */
public interface CrashReportService {
    /** Severities, lowest first. */
    int LOG = 0;
    int DEBUG = 1;
    int INFO = 2;
    int WARNING = 3;
    int ASSERT = 4;
    int ERROR = 5;
    int EXCEPTION = 6;

    /** Extra data for a report: keys and values alternating, in order. */
    interface ExtrasHandler {
        String[] extras();
    }

    void setDebugMode(boolean on);

    /** Empty texts leave channel, version and user unset. */
    void configureDefault(String channel, String version, String user, long delayMillis);

    void setAutoReportLevel(int level);

    void setExitAfterReport(boolean exit);

    void setLogCallbackEnabled(boolean enabled);

    void init(String appId);

    void enableExceptionHandler();

    void setExtrasHandler(ExtrasHandler handler);

    void log(int level, String message);
}
