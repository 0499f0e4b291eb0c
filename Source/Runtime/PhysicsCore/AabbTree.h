#pragma once

#include "Core/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"

#include <cmath>
#include <vector>

// A dynamic bounding volume tree over axis-aligned boxes: the scene's broad phase. Leaves are inserted where the
// surface-area cost grows least and every insertion rotates the changed path above it toward a smaller total area,
// so the tree stays good for rays while bodies come and go one at a time. Bounds are kept in float,
// rounded outward, which halves the memory the traversals walk; exact tests happen in double afterwards.
//
// A proxy is one leaf. Its id stays fixed until it is destroyed, and its user data is what queries hand back.
class FAabbTree
{
public:
	static constexpr int32 NullNode = -1;
	// How far a moved proxy's stored bounds reach beyond its real bounds, so small moves need no re-insertion.
	static constexpr double MoveMargin = 5.0;

	int32 CreateProxy(const FBox& Bounds, int32 UserData);
	// Proxies that come together, as a room's bodies do: built into one subtree (split at the median centre along
	// the widest axis), which then goes in as a single leaf would, so the tree is searched once rather than once per
	// proxy. OutIds gets each proxy's id, in the order of Bounds and UserData (of the same length).
	void CreateProxies(const TArray<FBox>& Bounds, const TArray<int32>& UserData, TArray<int32>& OutIds);
	void DestroyProxy(int32 ProxyId);
	// Proxies that go together, as a room's bodies do: wherever every leaf under a node goes, the whole subtree
	// leaves at once, and the nodes above each gap are refitted once. Invalid and repeated ids are skipped.
	void DestroyProxies(const TArray<int32>& ProxyIds);
	// True when the proxy had to be re-inserted; bounds that still fit the stored ones change nothing.
	bool MoveProxy(int32 ProxyId, const FBox& Bounds);
	bool IsValidProxy(int32 ProxyId) const;
	int32 GetUserData(int32 ProxyId) const { return Nodes[ProxyId].Child2; }
	FBox GetStoredBounds(int32 ProxyId) const;

	int32 GetProxyCount() const { return ProxyCount; }
	int32 GetHeight() const { return Root == NullNode ? 0 : Nodes[Root].Height; }
	// Summed surface area of all internal nodes over the root's: the ray cost the tree's shape implies (lower is better).
	double GetAreaRatio() const;
	// Walks the whole tree checking parents, heights and that every node's bounds are exactly its children's; for tests.
	bool Validate() const;

	// Visits the user data of every proxy whose stored bounds touch Box. Visit returns false to stop.
	template <typename FVisit>
	void QueryBox(const FBox& Box, FVisit&& Visit) const;

	// Walks proxies along Origin + t * Delta for t in [0, MaxTime], nearest first, with each node grown by Extent (zero
	// for a ray, the query shape's half size for a sweep). Visit(UserData, EntryTime) returns the new MaxTime, which
	// prunes everything that starts beyond it; a negative value stops the walk.
	template <typename FVisit>
	void RayCast(const FVector& Origin, const FVector& Delta, const FVector& Extent, double MaxTime, FVisit&& Visit) const;

private:
	struct FNode
	{
		float Min[3];
		float Max[3];
		// The next free node while the node is free.
		int32 Parent;
		// NullNode for a leaf.
		int32 Child1;
		// The user data for a leaf.
		int32 Child2;
		// 0 for a leaf, -1 for a free node.
		int32 Height;

		bool IsLeaf() const { return Child1 == NullNode; }
	};

	// Traversal stack that lives on the stack frame and spills to the heap only for unusually deep trees.
	template <typename T>
	class TWalkStack
	{
	public:
		void Push(const T& Item)
		{
			if (Count < InlineCapacity)
			{
				Inline[Count++] = Item;
				return;
			}
			Spill.push_back(Item);
		}
		bool Pop(T& Out)
		{
			if (!Spill.empty())
			{
				Out = Spill.back();
				Spill.pop_back();
				return true;
			}
			if (Count == 0)
			{
				return false;
			}
			Out = Inline[--Count];
			return true;
		}

	private:
		static constexpr int32 InlineCapacity = 128;
		T Inline[InlineCapacity];
		int32 Count = 0;
		std::vector<T> Spill;
	};

	// The ray's parameters for the slab test; an axis the ray does not move along is a plain containment check.
	struct FSlabRay
	{
		double Origin[3];
		double InvDelta[3];
		double Extent[3];
		bool bMoves[3];
	};

	int32 AllocateNode();
	void FreeNode(int32 NodeId);
	void InsertLeaf(int32 Leaf);
	// An unattached leaf and its centre (doubled), which the split compares.
	struct FBuildLeaf
	{
		float Centre[3];
		int32 Leaf;
	};
	// The root of a subtree over Count unattached leaves (reordered in place).
	int32 BuildSubtree(FBuildLeaf* Leaves, int32 Count);
	void RemoveLeaf(int32 Leaf);
	// Takes the node (a leaf or a whole subtree) out from under its parent, whose place its sibling takes; gives the
	// node above that place, or NullNode, for the caller to refit.
	int32 Unlink(int32 NodeId);
	// Marks the leaf as going, and each node above it whose other child is already marked; gives the highest marked.
	int32 MarkForRemoval(int32 Leaf);
	void FreeSubtree(int32 NodeId);
	int32 FindBestSibling(const FNode& Leaf) const;
	// Refits the nodes from Start up toward the root, optionally rotating each toward a smaller surface area.
	void RefitUpwards(int32 Start, bool bRotate);
	// True when a rotation was made.
	bool RotateNode(int32 NodeId);
	// True when the node's bounds or height changed.
	bool Refit(int32 NodeId);
	void SetBounds(FNode& Node, const FBox& Bounds);
	bool ValidateNode(int32 NodeId, int32 ExpectedParent, int32& OutLeafCount) const;

	static bool SlabHit(const FSlabRay& Ray, const FNode& Node, double MaxTime, double& OutEntry);

	std::vector<FNode> Nodes;
	int32 Root = NullNode;
	int32 FreeList = NullNode;
	int32 ProxyCount = 0;
	// By node: set while a batch removal runs, for the nodes it takes.
	std::vector<uint8> RemovalMarks;
};

inline bool FAabbTree::SlabHit(const FSlabRay& Ray, const FNode& Node, double MaxTime, double& OutEntry)
{
	double Enter = 0.0;
	double Exit = MaxTime;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double Lo = static_cast<double>(Node.Min[Axis]) - Ray.Extent[Axis] - Ray.Origin[Axis];
		const double Hi = static_cast<double>(Node.Max[Axis]) + Ray.Extent[Axis] - Ray.Origin[Axis];
		if (!Ray.bMoves[Axis])
		{
			if (Lo > 0.0 || Hi < 0.0)
			{
				return false;
			}
			continue;
		}
		double T0 = Lo * Ray.InvDelta[Axis];
		double T1 = Hi * Ray.InvDelta[Axis];
		if (T0 > T1)
		{
			const double Swap = T0;
			T0 = T1;
			T1 = Swap;
		}
		Enter = T0 > Enter ? T0 : Enter;
		Exit = T1 < Exit ? T1 : Exit;
	}
	OutEntry = Enter;
	return Enter <= Exit;
}

template <typename FVisit>
void FAabbTree::QueryBox(const FBox& Box, FVisit&& Visit) const
{
	if (Root == NullNode)
	{
		return;
	}
	const double QMin[3] = {Box.Min.X, Box.Min.Y, Box.Min.Z};
	const double QMax[3] = {Box.Max.X, Box.Max.Y, Box.Max.Z};
	TWalkStack<int32> Stack;
	Stack.Push(Root);
	int32 NodeId;
	while (Stack.Pop(NodeId))
	{
		const FNode& Node = Nodes[static_cast<size_t>(NodeId)];
		bool bOverlaps = true;
		for (int32 Axis = 0; Axis < 3 && bOverlaps; ++Axis)
		{
			bOverlaps = static_cast<double>(Node.Min[Axis]) <= QMax[Axis] && static_cast<double>(Node.Max[Axis]) >= QMin[Axis];
		}
		if (!bOverlaps)
		{
			continue;
		}
		if (Node.IsLeaf())
		{
			if (!Visit(Node.Child2))
			{
				return;
			}
			continue;
		}
		Stack.Push(Node.Child2);
		Stack.Push(Node.Child1);
	}
}

template <typename FVisit>
void FAabbTree::RayCast(const FVector& Origin, const FVector& Delta, const FVector& Extent, double MaxTime, FVisit&& Visit) const
{
	if (Root == NullNode || !(MaxTime >= 0.0))
	{
		return;
	}
	FSlabRay Ray;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		Ray.Origin[Axis] = Origin[Axis];
		Ray.Extent[Axis] = Extent[Axis];
		Ray.bMoves[Axis] = Delta[Axis] != 0.0;
		Ray.InvDelta[Axis] = Ray.bMoves[Axis] ? 1.0 / Delta[Axis] : 0.0;
	}

	struct FEntry
	{
		int32 NodeId;
		double EntryTime;
	};
	double RootEntry;
	if (!SlabHit(Ray, Nodes[static_cast<size_t>(Root)], MaxTime, RootEntry))
	{
		return;
	}
	TWalkStack<FEntry> Stack;
	Stack.Push({Root, RootEntry});
	FEntry Entry;
	while (Stack.Pop(Entry))
	{
		if (Entry.EntryTime > MaxTime)
		{
			continue;
		}
		const FNode& Node = Nodes[static_cast<size_t>(Entry.NodeId)];
		if (Node.IsLeaf())
		{
			MaxTime = Visit(Node.Child2, Entry.EntryTime);
			if (MaxTime < 0.0)
			{
				return;
			}
			continue;
		}
		double Entry1 = 0.0;
		double Entry2 = 0.0;
		const bool bHit1 = SlabHit(Ray, Nodes[static_cast<size_t>(Node.Child1)], MaxTime, Entry1);
		const bool bHit2 = SlabHit(Ray, Nodes[static_cast<size_t>(Node.Child2)], MaxTime, Entry2);
		// Farther child first onto the stack, so the nearer one is walked first.
		if (bHit1 && bHit2)
		{
			if (Entry1 <= Entry2)
			{
				Stack.Push({Node.Child2, Entry2});
				Stack.Push({Node.Child1, Entry1});
			}
			else
			{
				Stack.Push({Node.Child1, Entry1});
				Stack.Push({Node.Child2, Entry2});
			}
		}
		else if (bHit1)
		{
			Stack.Push({Node.Child1, Entry1});
		}
		else if (bHit2)
		{
			Stack.Push({Node.Child2, Entry2});
		}
	}
}
