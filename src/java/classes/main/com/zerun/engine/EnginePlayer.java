package com.zerun.engine;

import android.app.Activity;
import com.zerun.PuzzleActivity;

/** The engine's player on Android: where the host finds the activity the game runs in. */
public final class EnginePlayer {
    /** The activity the game runs in. */
    public static Activity currentActivity = new PuzzleActivity();

    private EnginePlayer() {}
}
