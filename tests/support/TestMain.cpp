#include "DesktopEnvironment.h"

// The main() of every suite on the shared code: GoogleTest with one desktop environment for the
// whole run, so that each test finds the message manager and fonts ready.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new testsupport::DesktopEnvironment());
    return RUN_ALL_TESTS();
}
