#pragma once

#include "Core/CoreTypes.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace OstrelTest
{
// Runs Body(Index) in Count forked processes that are held at a gate and released together, so they race for real across
// processes as two servers sharing a folder would. Returns each process's result byte in fork order, -1 for a
// process that died or hung (each child is killed by an alarm after 20 s).
inline std::vector<int> RunForkedRace(int Count, const std::function<uint8(int Index)>& Body)
{
	int Gate[2];
	if (pipe(Gate) != 0)
	{
		return {};
	}
	std::vector<pid_t> Children;
	std::vector<int> ResultReaders;
	for (int Index = 0; Index < Count; ++Index)
	{
		int Result[2];
		if (pipe(Result) != 0)
		{
			break;
		}
		const pid_t Child = fork();
		if (Child == 0)
		{
			alarm(20);
			close(Gate[1]);
			close(Result[0]);
			char Ignored = 0;
			// Returns at end of file, once the parent has closed its end of the gate.
			while (read(Gate[0], &Ignored, 1) > 0)
			{
			}
			const uint8 Outcome = Body(Index);
			const ssize_t Written = write(Result[1], &Outcome, 1);
			_exit(Written == 1 ? 0 : 1);
		}
		close(Result[1]);
		if (Child < 0)
		{
			close(Result[0]);
			break;
		}
		Children.push_back(Child);
		ResultReaders.push_back(Result[0]);
	}
	close(Gate[0]);
	close(Gate[1]);

	std::vector<int> Outcomes;
	for (size_t Index = 0; Index < Children.size(); ++Index)
	{
		uint8 Outcome = 0;
		const bool bRead = read(ResultReaders[Index], &Outcome, 1) == 1;
		close(ResultReaders[Index]);
		int Status = 0;
		waitpid(Children[Index], &Status, 0);
		Outcomes.push_back(bRead ? Outcome : -1);
	}
	return Outcomes;
}
} // namespace OstrelTest
