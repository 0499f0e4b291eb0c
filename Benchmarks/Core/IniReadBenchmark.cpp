#include "Core/ConfigCacheIni.h"
#include "Core/String.h"

#include <benchmark/benchmark.h>

namespace
{
// A user settings file of N distinct keys in one section, the shape a bloated or hostile settings file takes.
FString MakeSettingsText(int32 Keys, const TCHAR* Command)
{
	FString Text = TEXT("[/Script/Ostrel_Grove.OstrelGameUserSettings]\n");
	for (int32 Index = 0; Index < Keys; ++Index)
	{
		Text += FString::Printf(TEXT("%sSetting%07d=Value of setting %d\n"), Command, Index, Index);
	}
	return Text;
}

// Reading must grow with the file, not faster: the time per key stays flat from 1,000 to 100,000 keys.
void BM_IniReadDistinctKeys(benchmark::State& State)
{
	const FString Text = MakeSettingsText(static_cast<int32>(State.range(0)), TEXT(""));
	for (auto _ : State)
	{
		FConfigFile File;
		File.CombineFromBuffer(Text, TEXT("GameUserSettings.ini"), false);
		benchmark::DoNotOptimize(File.FindSection(TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings")));
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_IniReadDistinctKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with every line adding to one array key ("+Key=Value"), each value new.
void BM_IniReadArrayValues(benchmark::State& State)
{
	FString Text = TEXT("[/Script/Ostrel_Grove.OstrelGameUserSettings]\n");
	for (int32 Index = 0; Index < State.range(0); ++Index)
	{
		Text += FString::Printf(TEXT("+Bindings=Value %d\n"), Index);
	}
	for (auto _ : State)
	{
		FConfigFile File;
		File.CombineFromBuffer(Text, TEXT("GameUserSettings.ini"), false);
		benchmark::DoNotOptimize(File.FindSection(TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings")));
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_IniReadArrayValues)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
