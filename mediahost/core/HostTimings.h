#pragma once
// The media host's timings. The defaults are the designed values the program
// runs with; each component takes its part through its constructor, so a test
// that checks an order or a count of ticks can run them shorter.

struct PlayerTimings {
    // From choosing the external player to starting it.
    int startDelayMs = 1000;
    // mplayer ends at once on a file it cannot read, and that ends the query;
    // the limit only catches one that hangs. A busy machine may take seconds
    // merely to start it, so the limit is the tools' usual 30 s.
    int tagTimeoutMs = 30000;
};

struct LibraryTimings {
    // From a change under /dev to the device scan.
    int enumerationDelayMs = 800;
    // Between scans while a device waits to be mounted.
    int mountWaitMs = 1000;
    // Each of the two steps from choosing a file to its sound, and the pause
    // before a file that cannot be played is skipped.
    int playDelayMs = 1000;
    // Position, length, heartbeat, minute save, end of file.
    int updateTickMs = 500;
    // A test signal not renewed for this long ends, and the music comes back.
    int testSignalRenewalMs = 60000;
    PlayerTimings player;
};

struct DspLinkTimings {
    // Polls while the DSP's state is read, and once it has been.
    int initialPollMs = 50;
    int syncedPollMs = 20;
};

struct PanelLinkTimings {
    int pollMs = 10;
};

struct WebRemoteTimings {
    // Pushes of the state while the position moves.
    int pushIntervalMs = 1000;
};

struct HostTimings {
    // The start-up tick: the library is made on the second tick after the
    // resume point, and never before the fourth.
    int initTickMs = 1000;
    DspLinkTimings dsp;
    PanelLinkTimings panel;
    LibraryTimings library;
    WebRemoteTimings web;
};
