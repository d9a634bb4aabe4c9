package com.zerun.sdk;

/** The system's messages, jumps and memory figures. */
public interface SystemService {
    void toast(String text);

    void openTarget(String target);

    long memoryUsed();
}
