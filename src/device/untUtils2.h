#pragma once
// Baud rates and the driver's codes for them.

class TOrmelBaudrate
{
public:
    // A rate not in the driver's list gives code 6 (115200).
    static int BaudrateToCode(int ABaudrate);
    // A code not in the list gives 115200.
    static int CodeToBaudrate(int ACode);
    // Whether the driver's list has a code for the rate.
    static bool IsSupported(int ABaudrate);
};
