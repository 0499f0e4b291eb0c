/*
 * Measures TMap lookups by FString and by FName at 16, 1,024 and 65,536 entries. Each benchmark
 * fills its map before the timed loop, so the loop pays just for Find and, in the last benchmark,
 * for building the FName. The loops go through the keys in insertion order and wrap round, except
 * the one for a missing key, which repeats a single lookup.
 */
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"

#include <benchmark/benchmark.h>

namespace
{
// Keys shaped like the game's table keys (operation ids, level ids).
TArray<FString> MakeKeys(int32 Count)
{
	TArray<FString> Keys;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// The product wraps modulo 2^32, which scatters the leading digits: index 0 gives 00000000
		// and index 1 gives 9E3779B1. The index at the end keeps the keys distinct by itself.
		Keys.Add(FString::Printf(TEXT("%08X-1B2C-4D3E-8F40-Level%06d"), static_cast<uint32>(Index) * 2654435761u, Index));
	}
	return Keys;
}

void BM_StringMapFind_SameCase(benchmark::State& State)
{
	const TArray<FString> Keys = MakeKeys(static_cast<int32>(State.range(0)));
	TMap<FString, int32> Map;
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		Map.Add(Keys[Index], Index);
	}
	int32 Next = 0;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Map.Find(Keys[Next]));
		// The remainder needs at least one key; the smallest registered size is 16.
		Next = (Next + 1) % Keys.Num();
	}
}
BENCHMARK(BM_StringMapFind_SameCase)->Arg(16)->Arg(1024)->Arg(65536);

void BM_StringMapFind_OtherCase(benchmark::State& State)
{
	const TArray<FString> Keys = MakeKeys(static_cast<int32>(State.range(0)));
	TMap<FString, int32> Map;
	TArray<FString> Lookups;
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		Map.Add(Keys[Index], Index);
		// Lower case changes the hex letters and the word Level, so a lookup hits only if the map
		// hashes and compares its keys without regard to case.
		Lookups.Add(Keys[Index].ToLower());
	}
	int32 Next = 0;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Map.Find(Lookups[Next]));
		Next = (Next + 1) % Lookups.Num();
	}
}
BENCHMARK(BM_StringMapFind_OtherCase)->Arg(16)->Arg(1024)->Arg(65536);

void BM_StringMapFind_Missing(benchmark::State& State)
{
	const TArray<FString> Keys = MakeKeys(static_cast<int32>(State.range(0)));
	TMap<FString, int32> Map;
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		Map.Add(Keys[Index], Index);
	}
	// Shaped like a real key, but it ends in Missing where MakeKeys writes Level, so no map size
	// can contain it.
	const FString Missing(TEXT("FFFFFFFF-1B2C-4D3E-8F40-Missing000"));
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Map.Find(Missing));
	}
}
BENCHMARK(BM_StringMapFind_Missing)->Arg(16)->Arg(1024)->Arg(65536);

// The same lookups by FName, whose keys are interned once and compare by index.
void BM_NameMapFind(benchmark::State& State)
{
	const TArray<FString> Keys = MakeKeys(static_cast<int32>(State.range(0)));
	TMap<FName, int32> Map;
	TArray<FName> Names;
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		Names.Add(FName(Keys[Index]));
		Map.Add(Names.Last(), Index);
	}
	int32 Next = 0;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Map.Find(Names[Next]));
		Next = (Next + 1) % Names.Num();
	}
}
BENCHMARK(BM_NameMapFind)->Arg(16)->Arg(1024)->Arg(65536);

// Building the FName from text on every lookup, as code that holds only a string pays.
void BM_NameMapFind_FromString(benchmark::State& State)
{
	const TArray<FString> Keys = MakeKeys(static_cast<int32>(State.range(0)));
	TMap<FName, int32> Map;
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		Map.Add(FName(Keys[Index]), Index);
	}
	int32 Next = 0;
	for (auto _ : State)
	{
		// Filling the map has already interned these names, so the constructor finds an existing
		// entry instead of adding one.
		benchmark::DoNotOptimize(Map.Find(FName(Keys[Next])));
		Next = (Next + 1) % Keys.Num();
	}
}
BENCHMARK(BM_NameMapFind_FromString)->Arg(16)->Arg(1024)->Arg(65536);
} // namespace
