// The process-wide libraries around the main window.
#include "App/core/KestromApplication.h"
#include "Quarn/TlsLibrary.h"
#include <gtest/gtest.h>

using namespace Tavo;
using namespace Tavo::Kestrom;

TEST(KestromApplicationTest, LibrariesStartAndStopAroundTheWindow)
{
    KestromApplication::initializeLibraries();
    EXPECT_TRUE(isSslInitialized());
    EXPECT_TRUE(hasClientSslContext());
    KestromApplication::releaseLibraries();
    EXPECT_FALSE(hasClientSslContext());
    EXPECT_FALSE(isSslInitialized());
    // A second run of the program's start works as the first.
    KestromApplication::initializeLibraries();
    EXPECT_TRUE(hasClientSslContext());
    KestromApplication::releaseLibraries();
}
