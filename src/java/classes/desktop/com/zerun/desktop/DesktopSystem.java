package com.zerun.desktop;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.SystemService;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/** The desktop's system: messages and jumps are kept for tests; memory is the process's resident size. */
public final class DesktopSystem implements SystemService {
    private final List<String> shown = new ArrayList<>();

    @Override
    public synchronized void toast(String text) {
        CallRecord.add("system.toast", text);
        shown.add("toast:" + text);
    }

    @Override
    public synchronized void openTarget(String target) {
        CallRecord.add("system.openTarget", target);
        shown.add("open:" + target);
    }

    @Override
    public long memoryUsed() {
        try {
            // The second figure of /proc/self/statm is the resident size in pages.
            String[] fields = new String(Files.readAllBytes(Paths.get("/proc/self/statm"))).trim().split(" ");
            return Long.parseLong(fields[1]) * 4096L;
        } catch (IOException | RuntimeException e) {
            Runtime r = Runtime.getRuntime();
            return r.totalMemory() - r.freeMemory();
        }
    }

    /** Tests: what was shown or opened, "toast:TEXT" and "open:TARGET", oldest first. */
    public synchronized String[] shown() {
        return shown.toArray(new String[0]);
    }

    public synchronized void reset() {
        shown.clear();
    }
}
