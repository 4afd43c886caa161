// The wait cursor and the please-wait window of the tempo dialogs, kept on
// the stack around a blocking step.
#pragma once

// Shows the wait cursor for its lifetime; nested ones leave it up until
// the outermost ends.
class TempoWaitCursor {
public:
    TempoWaitCursor();
    ~TempoWaitCursor();
    TempoWaitCursor(const TempoWaitCursor&) = delete;
    TempoWaitCursor& operator=(const TempoWaitCursor&) = delete;

    // How many are alive.
    static int Depth();
};

// "Please wait ... Processing BPM- and bar wizard actions" with the wait
// cursor while the wizard changes the arrangement.
class TempoPleaseWait {
public:
    TempoPleaseWait();
    ~TempoPleaseWait();
    TempoPleaseWait(const TempoPleaseWait&) = delete;
    TempoPleaseWait& operator=(const TempoPleaseWait&) = delete;

private:
    TempoWaitCursor m_cursor;
};
