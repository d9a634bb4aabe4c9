package com.zerun;

import android.app.Activity;

/** The game's activity. */
public class PuzzleActivity extends Activity {
    @Override
    public String toString() {
        return "PuzzleActivity";
    }
}
