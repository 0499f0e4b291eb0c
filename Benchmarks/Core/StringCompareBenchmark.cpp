/*
 * Times FString comparisons on fixed 36-character identifiers and on long runs of one letter. Each
 * benchmark repeats one comparison of the same pair, with the strings built outside the loop and
 * the result passed to DoNotOptimize so that the compiler cannot drop the work.
 */
#include "Core/String.h"

#include <benchmark/benchmark.h>

namespace
{
// Identifiers as the stores compare them: GUID-length text that differs only in letter case, or only at the end.
const FString Left(TEXT("7f3c2a10-9b4e-4d21-8c6f-0a1b2c3d4e5f"));
const FString UpperCopy(TEXT("7F3C2A10-9B4E-4D21-8C6F-0A1B2C3D4E5F"));
// Equal to Left for 35 characters; a compare from the front finds the difference at the last one.
const FString DiffersAtEnd(TEXT("7f3c2a10-9b4e-4d21-8c6f-0a1b2c3d4e50"));
// Differs at the first character, where a compare from the front can stop at once.
const FString DiffersAtStart(TEXT("0f3c2a10-9b4e-4d21-8c6f-0a1b2c3d4e5f"));

void BM_EqualsIgnoreCase_MatchInOtherCase(benchmark::State& State)
{
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Left.Equals(UpperCopy, ESearchCase::IgnoreCase));
	}
}
BENCHMARK(BM_EqualsIgnoreCase_MatchInOtherCase);

void BM_EqualsIgnoreCase_MismatchAtEnd(benchmark::State& State)
{
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Left.Equals(DiffersAtEnd, ESearchCase::IgnoreCase));
	}
}
BENCHMARK(BM_EqualsIgnoreCase_MismatchAtEnd);

void BM_EqualsIgnoreCase_MismatchAtStart(benchmark::State& State)
{
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Left.Equals(DiffersAtStart, ESearchCase::IgnoreCase));
	}
}
BENCHMARK(BM_EqualsIgnoreCase_MismatchAtStart);

void BM_EqualsCaseSensitive_Match(benchmark::State& State)
{
	// A second object, so that the compare is not of a string with itself.
	const FString Copy = Left;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Left.Equals(Copy, ESearchCase::CaseSensitive));
	}
}
BENCHMARK(BM_EqualsCaseSensitive_Match);

void BM_OperatorEquals_MatchInOtherCase(benchmark::State& State)
{
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Left == UpperCopy);
	}
}
BENCHMARK(BM_OperatorEquals_MatchInOtherCase);

void BM_OperatorEquals_TcharLiteral(benchmark::State& State)
{
	for (auto _ : State)
	{
		// The operand is a raw literal, so any length count or conversion the operator needs falls
		// inside the timed loop.
		benchmark::DoNotOptimize(Left == TEXT("7F3C2A10-9B4E-4D21-8C6F-0A1B2C3D4E5F"));
	}
}
BENCHMARK(BM_OperatorEquals_TcharLiteral);

// Long text, to show how the compare scales with length.
void BM_EqualsIgnoreCase_Length(benchmark::State& State)
{
	// A and B differ in case at every position yet match as a whole, so there is no early way out.
	const FString A = FString::ChrN(static_cast<int32>(State.range(0)), u'a');
	const FString B = FString::ChrN(static_cast<int32>(State.range(0)), u'A');
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(A.Equals(B, ESearchCase::IgnoreCase));
	}
	// Counts the bytes of one operand: 4,096 characters are 8,192 bytes where TCHAR takes two.
	State.SetBytesProcessed(State.iterations() * State.range(0) * static_cast<int64>(sizeof(TCHAR)));
}
BENCHMARK(BM_EqualsIgnoreCase_Length)->Arg(8)->Arg(64)->Arg(4096);
} // namespace
