#pragma once
// The wait cursor over the whole program, while the user-interface thread waits.

// Puts the wait cursor up (AWaiting) or takes one back; calls nest.
void SetWaitCursor(bool AWaiting);

// The wait cursor for the lifetime of the object.
class TWaitCursor
{
public:
    TWaitCursor() { SetWaitCursor(true); }
    ~TWaitCursor() { SetWaitCursor(false); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};
