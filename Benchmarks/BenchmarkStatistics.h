#pragma once

#include <algorithm>
#include <vector>

// The value below which the given fraction of the samples lie (the lower sample at a split); 0 with no samples.
inline double Percentile(std::vector<double> Values, double Fraction)
{
	if (Values.empty())
	{
		return 0.0;
	}
	std::sort(Values.begin(), Values.end());
	return Values[static_cast<size_t>(Fraction * static_cast<double>(Values.size() - 1))];
}
