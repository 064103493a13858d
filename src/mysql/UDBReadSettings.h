#pragma once
// The read settings of database sources, kept in "config.ini" in the per-user application-data
// folder "Rondelo": ReadBuffer, the rows a database reader fetches at a time.
class TDBReadSettings {
public:
    static constexpr int kDefaultReadBuffer = 50;
    static constexpr int kMaxReadBuffer = 65535;

    static int ReadBuffer;

    // ReadBuffer := [DBRead] ReadBuffer, or [Unload] ReadBuffer while that gives the default; 50
    // without the file. A folder or file that cannot be read is logged and leaves 50.
    static void Load();
    // The rows per fetch a reader is given: ReadBuffer, or 50 when it is not between 1 and 65,535.
    static int RowsPerFetch();
};
