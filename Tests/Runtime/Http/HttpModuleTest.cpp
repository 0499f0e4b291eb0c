/*
 * Checks how the HTTP module's timeout, response size cap and extra CA file follow from built-in
 * values, engine configuration and command line. Tests that override a setting put a scoped source
 * in place first and then call ReloadConfiguration, since the module is one shared object that
 * outlives each test. The base fixture reloads before and after every test, so no values carry
 * over.
 */
#include "HttpTestSupport.h"

#include "Core/ConfigCacheIni.h"
#include "Runtime/Core/PlatformTestSupport.h"
#include "Support/ScopedEngineConfig.h"

using namespace HttpTest;

using FHttpModuleSettingsTest = FHttpModuleTestBase;

TEST_F(FHttpModuleSettingsTest, BuiltInSettings)
{
	const FHttpModule& Module = FHttpModule::Get();
	EXPECT_FLOAT_EQ(Module.GetHttpTimeout(), 180.0f);
	EXPECT_EQ(Module.GetMaxResponseSize(), 16 * 1024 * 1024);
	EXPECT_TRUE(Module.GetExtraCaFile().IsEmpty());
}

TEST_F(FHttpModuleSettingsTest, CommandLineNamesTheExtraTrustedCaFile)
{
	{
		const PlatformTest::FScopedCommandLine CommandLine(TEXT("-server -HttpCaFile=\"/tmp/ostrel certs/ca.crt\" -log"));
		FHttpModule::Get().ReloadConfiguration();
		EXPECT_EQ(Utf8(FHttpModule::Get().GetExtraCaFile()), "/tmp/ostrel certs/ca.crt");
	}
	// The quoted command line has gone out of scope by now, so this reload must drop the path
	// instead of keeping the last one read.
	FHttpModule::Get().ReloadConfiguration();
	EXPECT_TRUE(FHttpModule::Get().GetExtraCaFile().IsEmpty());
}

TEST_F(FHttpModuleSettingsTest, EngineConfigurationSetsTheDefaultsAndTheCommandLineWinsForTheCaFile)
{
	const PlatformTest::FScopedTempDir Project;
	ASSERT_TRUE(Project.IsValid());
	const FScopedEngineConfig Config(TEXT("[Http]\nHttpTimeout=45\nMaxResponseSizeBytes=2048\nCaBundleFile=Saved/Certs/ca.crt\n"));
	{
		const PlatformTest::FScopedCommandLine CommandLine(FString::Printf(TEXT("-ProjectDir=\"%s\""), *Project.Path()));
		FHttpModule::Get().ReloadConfiguration();
		EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpTimeout(), 45.0f);
		EXPECT_EQ(FHttpModule::Get().GetMaxResponseSize(), 2048);
		// The configured path is relative and must come back joined to the project directory.
		EXPECT_EQ(Utf8(FHttpModule::Get().GetExtraCaFile()), (Project.Native() / "Saved/Certs/ca.crt").string());
		EXPECT_FLOAT_EQ(FHttpModule::Get().CreateRequest()->GetTimeoutOrDefault(), 45.0f);
	}
	{
		// Config is still alive here, so both sources name a CA file and the command line's has to
		// win.
		const PlatformTest::FScopedCommandLine CommandLine(TEXT("-HttpCaFile=/run/ostrel/ca.crt"));
		FHttpModule::Get().ReloadConfiguration();
		EXPECT_EQ(Utf8(FHttpModule::Get().GetExtraCaFile()), "/run/ostrel/ca.crt");
	}
}

TEST_F(FHttpModuleSettingsTest, BadConfigurationValuesKeepTheBuiltInOnes)
{
	// One value is a number out of range and the other is no number at all; each must leave its
	// built-in setting in force.
	const FScopedEngineConfig Config(TEXT("[Http]\nHttpTimeout=-5\nMaxResponseSizeBytes=lots\n"));
	FHttpModule::Get().ReloadConfiguration();
	EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpTimeout(), 180.0f);
	EXPECT_EQ(FHttpModule::Get().GetMaxResponseSize(), 16 * 1024 * 1024);
}
