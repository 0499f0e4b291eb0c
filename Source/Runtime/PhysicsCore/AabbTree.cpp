/*
 * Keeps boxes in a binary tree in which an internal node exactly encloses its two children. Nodes
 * refer to each other by index, and a proxy id is the index of its leaf. Inserting picks a sibling
 * by surface area, puts a new parent above the pair and refits towards the root, rotating where
 * that shrinks a box. Removing lifts the sibling into the parent's place. Bulk creation builds a
 * subtree and inserts it like one leaf; bulk removal cuts out whole marked subtrees.
 */
#include "PhysicsCore/AabbTree.h"

#include <algorithm>
#include <limits>

namespace
{
// Float bounds that still enclose the double ones: rounding toward the outside.
float RoundDown(double Value)
{
	float Result = static_cast<float>(Value);
	if (static_cast<double>(Result) > Value)
	{
		Result = std::nextafter(Result, -std::numeric_limits<float>::infinity());
	}
	return Result;
}

float RoundUp(double Value)
{
	// The cast rounds to nearest: 16777217 becomes 16777216, so this steps up to 16777218, while
	// RoundDown keeps 16777216.
	float Result = static_cast<float>(Value);
	if (static_cast<double>(Result) < Value)
	{
		Result = std::nextafter(Result, std::numeric_limits<float>::infinity());
	}
	return Result;
}

struct FFloatBox
{
	float Min[3];
	float Max[3];
};

template <typename TNode>
FFloatBox BoxOf(const TNode& Node)
{
	return FFloatBox{{Node.Min[0], Node.Min[1], Node.Min[2]}, {Node.Max[0], Node.Max[1], Node.Max[2]}};
}

FFloatBox Union(const FFloatBox& A, const FFloatBox& B)
{
	FFloatBox Result;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		Result.Min[Axis] = A.Min[Axis] < B.Min[Axis] ? A.Min[Axis] : B.Min[Axis];
		Result.Max[Axis] = A.Max[Axis] > B.Max[Axis] ? A.Max[Axis] : B.Max[Axis];
	}
	return Result;
}

// Half the surface area; only ratios matter.
double Area(const FFloatBox& Box)
{
	const double X = static_cast<double>(Box.Max[0]) - Box.Min[0];
	const double Y = static_cast<double>(Box.Max[1]) - Box.Min[1];
	const double Z = static_cast<double>(Box.Max[2]) - Box.Min[2];
	return X * Y + Y * Z + Z * X;
}

bool Contains(const FFloatBox& Outer, const FFloatBox& Inner)
{
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		if (Inner.Min[Axis] < Outer.Min[Axis] || Inner.Max[Axis] > Outer.Max[Axis])
		{
			return false;
		}
	}
	return true;
}

// Four times the squared distance, as Min + Max is twice a centre; fit only for comparing. On one
// axis, 0..2 against 4..6 gives 64, not 16.
double CentreDistanceSquared(const FFloatBox& A, const FFloatBox& B)
{
	double Sum = 0.0;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double D = (static_cast<double>(A.Min[Axis]) + A.Max[Axis]) - (static_cast<double>(B.Min[Axis]) + B.Max[Axis]);
		Sum += D * D;
	}
	return Sum;
}
} // namespace

// Free slots are chained through Parent. When none is left, a fresh node becomes a list of one and
// is popped like the others. Growing Nodes may move its elements, so do not use a reference from
// before this call.
int32 FAabbTree::AllocateNode()
{
	if (FreeList == NullNode)
	{
		Nodes.push_back(FNode{});
		FreeList = static_cast<int32>(Nodes.size()) - 1;
		Nodes.back().Parent = NullNode;
	}
	const int32 NodeId = FreeList;
	FNode& Node = Nodes[static_cast<size_t>(NodeId)];
	FreeList = Node.Parent;
	Node.Parent = NullNode;
	Node.Child1 = NullNode;
	Node.Child2 = NullNode;
	Node.Height = 0;
	return NodeId;
}

void FAabbTree::FreeNode(int32 NodeId)
{
	FNode& Node = Nodes[static_cast<size_t>(NodeId)];
	Node.Parent = FreeList;
	Node.Height = -1;
	FreeList = NodeId;
}

void FAabbTree::SetBounds(FNode& Node, const FBox& Bounds)
{
	Node.Min[0] = RoundDown(Bounds.Min.X);
	Node.Min[1] = RoundDown(Bounds.Min.Y);
	Node.Min[2] = RoundDown(Bounds.Min.Z);
	Node.Max[0] = RoundUp(Bounds.Max.X);
	Node.Max[1] = RoundUp(Bounds.Max.Y);
	Node.Max[2] = RoundUp(Bounds.Max.Z);
}

int32 FAabbTree::CreateProxy(const FBox& Bounds, int32 UserData)
{
	const int32 Leaf = AllocateNode();
	FNode& Node = Nodes[static_cast<size_t>(Leaf)];
	SetBounds(Node, Bounds);
	// A leaf has no children: Child1 stays NullNode and Child2 holds the caller's value.
	Node.Child2 = UserData;
	InsertLeaf(Leaf);
	++ProxyCount;
	return Leaf;
}

// UserData needs an entry for each box. OutIds keeps the order of Bounds, although BuildSubtree
// reorders Leaves.
void FAabbTree::CreateProxies(const TArray<FBox>& Bounds, const TArray<int32>& UserData, TArray<int32>& OutIds)
{
	OutIds.Reset();
	TArray<FBuildLeaf> Leaves;
	Leaves.Reserve(Bounds.Num());
	for (int32 Index = 0; Index < Bounds.Num(); ++Index)
	{
		const int32 Leaf = AllocateNode();
		FNode& Node = Nodes[static_cast<size_t>(Leaf)];
		SetBounds(Node, Bounds[Index]);
		Node.Child2 = UserData[Index];
		OutIds.Add(Leaf);
		// Twice the centre, which is enough for the comparisons in BuildSubtree.
		Leaves.Add({{Node.Min[0] + Node.Max[0], Node.Min[1] + Node.Max[1], Node.Min[2] + Node.Max[2]}, Leaf});
	}
	if (OutIds.IsEmpty())
	{
		return;
	}
	// Insertion looks only at the top box, so a subtree goes in like a leaf.
	InsertLeaf(BuildSubtree(Leaves.GetData(), Leaves.Num()));
	ProxyCount += OutIds.Num();
}

// Splits the leaves at the median centre on the axis where the centres spread widest; Count must
// be at least 1. Halving by count ends the recursion even when all centres coincide: 5 leaves
// become 2 and 3.
int32 FAabbTree::BuildSubtree(FBuildLeaf* Leaves, int32 Count)
{
	if (Count == 1)
	{
		return Leaves[0].Leaf;
	}
	FFloatBox Centres;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		Centres.Min[Axis] = Centres.Max[Axis] = Leaves[0].Centre[Axis];
	}
	for (int32 Index = 1; Index < Count; ++Index)
	{
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			Centres.Min[Axis] = std::min(Centres.Min[Axis], Leaves[Index].Centre[Axis]);
			Centres.Max[Axis] = std::max(Centres.Max[Axis], Leaves[Index].Centre[Axis]);
		}
	}
	int32 Widest = 0;
	for (int32 Axis = 1; Axis < 3; ++Axis)
	{
		Widest = Centres.Max[Axis] - Centres.Min[Axis] > Centres.Max[Widest] - Centres.Min[Widest] ? Axis : Widest;
	}
	const int32 Half = Count / 2;
	std::nth_element(Leaves, Leaves + Half, Leaves + Count,
		[Widest](const FBuildLeaf& A, const FBuildLeaf& B) { return A.Centre[Widest] < B.Centre[Widest]; });
	const int32 Child1 = BuildSubtree(Leaves, Half);
	const int32 Child2 = BuildSubtree(Leaves + Half, Count - Half);
	const int32 NodeId = AllocateNode();
	// Taken only now, since the recursive calls and the allocation may grow Nodes.
	FNode& Node = Nodes[static_cast<size_t>(NodeId)];
	Node.Child1 = Child1;
	Node.Child2 = Child2;
	Nodes[static_cast<size_t>(Child1)].Parent = NodeId;
	Nodes[static_cast<size_t>(Child2)].Parent = NodeId;
	Refit(NodeId);
	return NodeId;
}

// Height 0 is a live leaf, above 0 an internal node and -1 a free slot. Slots are recycled, so a
// destroyed id may later name another proxy.
bool FAabbTree::IsValidProxy(int32 ProxyId) const
{
	return ProxyId >= 0 && ProxyId < static_cast<int32>(Nodes.size()) && Nodes[static_cast<size_t>(ProxyId)].Height == 0;
}

void FAabbTree::DestroyProxy(int32 ProxyId)
{
	if (!IsValidProxy(ProxyId))
	{
		return;
	}
	RemoveLeaf(ProxyId);
	FreeNode(ProxyId);
	--ProxyCount;
}

// False means an invalid id or a box still inside the stored one. Once it leaves, the stored box
// gets a margin, so small further moves cost only the containment test.
bool FAabbTree::MoveProxy(int32 ProxyId, const FBox& Bounds)
{
	if (!IsValidProxy(ProxyId))
	{
		return false;
	}
	FNode& Node = Nodes[static_cast<size_t>(ProxyId)];
	FNode Tight = Node;
	SetBounds(Tight, Bounds);
	if (Contains(BoxOf(Node), BoxOf(Tight)))
	{
		return false;
	}
	RemoveLeaf(ProxyId);
	SetBounds(Nodes[static_cast<size_t>(ProxyId)], Bounds.ExpandBy(MoveMargin));
	InsertLeaf(ProxyId);
	return true;
}

// ProxyId must be a live proxy. The box may be larger than the one last passed in, through
// rounding and MoveMargin.
FBox FAabbTree::GetStoredBounds(int32 ProxyId) const
{
	const FNode& Node = Nodes[static_cast<size_t>(ProxyId)];
	return FBox(FVector(Node.Min[0], Node.Min[1], Node.Min[2]), FVector(Node.Max[0], Node.Max[1], Node.Max[2]));
}

// The tree must not be empty. The root is the first candidate; choosing it puts a new root above
// the whole tree.
int32 FAabbTree::FindBestSibling(const FNode& Leaf) const
{
	// Greedy descent on the surface area heuristic: the cost of a choice is the area of the new parent plus the
	// growth it causes in every ancestor; a branch is left once even its lower bound cannot beat the best so far.
	const FFloatBox BoxD = BoxOf(Leaf);
	const double AreaD = Area(BoxD);
	int32 Index = Root;
	double AreaBase = Area(BoxOf(Nodes[static_cast<size_t>(Index)]));
	double DirectCost = Area(Union(BoxOf(Nodes[static_cast<size_t>(Index)]), BoxD));
	double InheritedCost = 0.0;
	int32 BestSibling = Index;
	double BestCost = DirectCost;

	while (!Nodes[static_cast<size_t>(Index)].IsLeaf())
	{
		const FNode& Node = Nodes[static_cast<size_t>(Index)];
		const double Cost = DirectCost + InheritedCost;
		if (Cost < BestCost)
		{
			BestSibling = Index;
			BestCost = Cost;
		}
		// A choice further down also grows this node: from area 10 to 14, it costs each of them 4
		// more.
		InheritedCost += DirectCost - AreaBase;

		const int32 Children[2] = {Node.Child1, Node.Child2};
		double LowerCost[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
		double ChildDirect[2];
		double ChildArea[2] = {0.0, 0.0};
		bool bChildLeaf[2];
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const FNode& Child = Nodes[static_cast<size_t>(Children[Side])];
			const FFloatBox ChildBox = BoxOf(Child);
			ChildDirect[Side] = Area(Union(ChildBox, BoxD));
			bChildLeaf[Side] = Child.IsLeaf();
			if (bChildLeaf[Side])
			{
				const double LeafCost = ChildDirect[Side] + InheritedCost;
				if (LeafCost < BestCost)
				{
					BestSibling = Children[Side];
					BestCost = LeafCost;
				}
			}
			else
			{
				ChildArea[Side] = Area(ChildBox);
				// The least that a place below this child can cost. With 4 inherited, a child
				// growing from 10 to 12 and a new box of area 3, it is 4 + 12 - 7 = 9: the
				// inherited 4, the growth of 2 and a parent no smaller than the box.
				LowerCost[Side] = InheritedCost + ChildDirect[Side] + FMath::Min(AreaD - ChildArea[Side], 0.0);
			}
		}
		if (bChildLeaf[0] && bChildLeaf[1])
		{
			break;
		}
		if (BestCost <= LowerCost[0] && BestCost <= LowerCost[1])
		{
			break;
		}
		if (LowerCost[0] == LowerCost[1] && !bChildLeaf[0])
		{
			// Both children already contain the new box: no area argument either way, so go toward the nearer one.
			LowerCost[0] = CentreDistanceSquared(BoxOf(Nodes[static_cast<size_t>(Children[0])]), BoxD);
			LowerCost[1] = CentreDistanceSquared(BoxOf(Nodes[static_cast<size_t>(Children[1])]), BoxD);
		}
		const int32 Side = (LowerCost[0] < LowerCost[1] && !bChildLeaf[0]) ? 0 : 1;
		if (bChildLeaf[Side])
		{
			break;
		}
		Index = Children[Side];
		AreaBase = ChildArea[Side];
		DirectCost = ChildDirect[Side];
	}
	return BestSibling;
}

void FAabbTree::InsertLeaf(int32 Leaf)
{
	if (Root == NullNode)
	{
		Root = Leaf;
		Nodes[static_cast<size_t>(Root)].Parent = NullNode;
		return;
	}
	const int32 Sibling = FindBestSibling(Nodes[static_cast<size_t>(Leaf)]);
	const int32 OldParent = Nodes[static_cast<size_t>(Sibling)].Parent;
	const int32 NewParent = AllocateNode();
	{
		FNode& Parent = Nodes[static_cast<size_t>(NewParent)];
		Parent.Parent = OldParent;
		Parent.Child1 = Sibling;
		Parent.Child2 = Leaf;
	}
	Nodes[static_cast<size_t>(Sibling)].Parent = NewParent;
	Nodes[static_cast<size_t>(Leaf)].Parent = NewParent;
	if (OldParent == NullNode)
	{
		Root = NewParent;
	}
	else
	{
		FNode& Grand = Nodes[static_cast<size_t>(OldParent)];
		if (Grand.Child1 == Sibling)
		{
			Grand.Child1 = NewParent;
		}
		else
		{
			Grand.Child2 = NewParent;
		}
	}
	// Gives the new parent its box and height, which are not set before this.
	RefitUpwards(NewParent, true);
}

void FAabbTree::RemoveLeaf(int32 Leaf)
{
	const int32 Above = Unlink(Leaf);
	if (Above != NullNode)
	{
		// Removal only shrinks boxes; rotating here gave no better trees when whole rooms come and go.
		RefitUpwards(Above, false);
	}
}

// Detaches a leaf or a whole subtree without freeing it. The parent would be left with one child,
// so the sibling takes its place and the parent is freed. Returns the node above the gap, which
// the caller must refit, or NullNode when there is none.
int32 FAabbTree::Unlink(int32 NodeId)
{
	if (NodeId == Root)
	{
		Root = NullNode;
		return NullNode;
	}
	const int32 Parent = Nodes[static_cast<size_t>(NodeId)].Parent;
	// Read before FreeNode turns the parent's Parent into a free list link.
	const int32 GrandParent = Nodes[static_cast<size_t>(Parent)].Parent;
	const FNode& ParentNode = Nodes[static_cast<size_t>(Parent)];
	const int32 Sibling = ParentNode.Child1 == NodeId ? ParentNode.Child2 : ParentNode.Child1;
	Nodes[static_cast<size_t>(Sibling)].Parent = GrandParent;
	if (GrandParent == NullNode)
	{
		Root = Sibling;
	}
	else
	{
		FNode& Grand = Nodes[static_cast<size_t>(GrandParent)];
		if (Grand.Child1 == Parent)
		{
			Grand.Child1 = Sibling;
		}
		else
		{
			Grand.Child2 = Sibling;
		}
	}
	FreeNode(Parent);
	Nodes[static_cast<size_t>(NodeId)].Parent = NullNode;
	return GrandParent;
}

void FAabbTree::DestroyProxies(const TArray<int32>& ProxyIds)
{
	// Marks are all 0 between calls: new slots start at 0 and FreeSubtree clears the rest.
	RemovalMarks.resize(Nodes.size(), 0);
	// The highest marked node of each mark's walk; only those whose parent stayed unmarked head a removed subtree.
	TArray<int32> Heads;
	Heads.Reserve(ProxyIds.Num());
	for (const int32 ProxyId : ProxyIds)
	{
		if (IsValidProxy(ProxyId) && !RemovalMarks[static_cast<size_t>(ProxyId)])
		{
			Heads.Add(MarkForRemoval(ProxyId));
		}
	}
	TArray<int32> Gaps;
	// Keep this order: the walk from a subtree's last marked leaf finds its top, so lower heads
	// come earlier and are skipped while their parents are still marked.
	for (const int32 Head : Heads)
	{
		const int32 Parent = Nodes[static_cast<size_t>(Head)].Parent;
		if (Parent != NullNode && RemovalMarks[static_cast<size_t>(Parent)])
		{
			continue;
		}
		const int32 Above = Unlink(Head);
		FreeSubtree(Head);
		if (Above != NullNode)
		{
			Gaps.Add(Above);
		}
	}
	// A gap's node may itself have gone as the parent of a later head; that head's own gap covers what lies above.
	for (const int32 Gap : Gaps)
	{
		if (Nodes[static_cast<size_t>(Gap)].Height >= 0)
		{
			RefitUpwards(Gap, false);
		}
	}
}

// Climbs while the other child is marked too, and returns the topmost marked node. With leaves a
// and b under P, marking a returns a; marking b then marks P as well, so both go in one cut.
int32 FAabbTree::MarkForRemoval(int32 Leaf)
{
	RemovalMarks[static_cast<size_t>(Leaf)] = 1;
	int32 NodeId = Leaf;
	for (int32 Parent = Nodes[static_cast<size_t>(NodeId)].Parent; Parent != NullNode; Parent = Nodes[static_cast<size_t>(NodeId)].Parent)
	{
		const FNode& ParentNode = Nodes[static_cast<size_t>(Parent)];
		const int32 Sibling = ParentNode.Child1 == NodeId ? ParentNode.Child2 : ParentNode.Child1;
		if (!RemovalMarks[static_cast<size_t>(Sibling)])
		{
			break;
		}
		RemovalMarks[static_cast<size_t>(Parent)] = 1;
		NodeId = Parent;
	}
	return NodeId;
}

// Expects a subtree already unlinked. Takes its leaves off ProxyCount, which DestroyProxies leaves
// to it.
void FAabbTree::FreeSubtree(int32 NodeId)
{
	TWalkStack<int32> Stack;
	Stack.Push(NodeId);
	int32 Current;
	while (Stack.Pop(Current))
	{
		const FNode& Node = Nodes[static_cast<size_t>(Current)];
		if (Node.IsLeaf())
		{
			--ProxyCount;
		}
		else
		{
			Stack.Push(Node.Child1);
			Stack.Push(Node.Child2);
		}
		RemovalMarks[static_cast<size_t>(Current)] = 0;
		FreeNode(Current);
	}
}

// For internal nodes only, and the children must be up to date.
bool FAabbTree::Refit(int32 NodeId)
{
	FNode& Node = Nodes[static_cast<size_t>(NodeId)];
	const FNode& Child1 = Nodes[static_cast<size_t>(Node.Child1)];
	const FNode& Child2 = Nodes[static_cast<size_t>(Node.Child2)];
	const FFloatBox Box = Union(BoxOf(Child1), BoxOf(Child2));
	const int32 Height = 1 + FMath::Max(Child1.Height, Child2.Height);
	bool bChanged = Height != Node.Height;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		bChanged |= Node.Min[Axis] != Box.Min[Axis] || Node.Max[Axis] != Box.Max[Axis];
		Node.Min[Axis] = Box.Min[Axis];
		Node.Max[Axis] = Box.Max[Axis];
	}
	Node.Height = Height;
	return bChanged;
}

void FAabbTree::RefitUpwards(int32 Start, bool bRotate)
{
	// Once a node comes out as it was, nothing above it changes either.
	for (int32 NodeId = Start; NodeId != NullNode; NodeId = Nodes[static_cast<size_t>(NodeId)].Parent)
	{
		const bool bChanged = Refit(NodeId);
		// A rotation keeps this node's box but may alter its height, so the walk goes on.
		const bool bRotated = bRotate && RotateNode(NodeId);
		if (!bChanged && !bRotated && NodeId != Start)
		{
			break;
		}
	}
}

bool FAabbTree::RotateNode(int32 NodeId)
{
	// Node A with children B and C: swapping B with a child of C (or C with a child of B) keeps A's box and changes
	// only the one child box in between. Take the swap that shrinks it most, if any does.
	const FNode& A = Nodes[static_cast<size_t>(NodeId)];
	const int32 B = A.Child1;
	const int32 C = A.Child2;
	double BestGain = 0.0;
	int32 BestOuter = NullNode;
	int32 BestInner = NullNode;
	int32 BestMiddle = NullNode;

	auto Consider = [&](int32 Outer, int32 Middle) {
		const FNode& MiddleNode = Nodes[static_cast<size_t>(Middle)];
		if (MiddleNode.IsLeaf())
		{
			return;
		}
		const double MiddleArea = Area(BoxOf(MiddleNode));
		const FFloatBox OuterBox = BoxOf(Nodes[static_cast<size_t>(Outer)]);
		const int32 Grand[2] = {MiddleNode.Child1, MiddleNode.Child2};
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const int32 Inner = Grand[Side];
			const int32 Kept = Grand[1 - Side];
			// Middle would enclose Outer and Kept instead: shrinking from 10 to 6 is a gain of 4.
			const double Gain = MiddleArea - Area(Union(OuterBox, BoxOf(Nodes[static_cast<size_t>(Kept)])));
			if (Gain > BestGain)
			{
				BestGain = Gain;
				BestOuter = Outer;
				BestInner = Inner;
				BestMiddle = Middle;
			}
		}
	};
	Consider(B, C);
	Consider(C, B);
	if (BestMiddle == NullNode)
	{
		return false;
	}

	// Outer and Inner trade places: Outer goes under Middle beside Kept, Inner comes up to A.
	FNode& NodeA = Nodes[static_cast<size_t>(NodeId)];
	if (NodeA.Child1 == BestOuter)
	{
		NodeA.Child1 = BestInner;
	}
	else
	{
		NodeA.Child2 = BestInner;
	}
	FNode& Middle = Nodes[static_cast<size_t>(BestMiddle)];
	if (Middle.Child1 == BestInner)
	{
		Middle.Child1 = BestOuter;
	}
	else
	{
		Middle.Child2 = BestOuter;
	}
	Nodes[static_cast<size_t>(BestInner)].Parent = NodeId;
	Nodes[static_cast<size_t>(BestOuter)].Parent = BestMiddle;
	// Middle first, because the node's height is computed from it.
	Refit(BestMiddle);
	Refit(NodeId);
	return true;
}

// Sums the internal nodes' areas relative to the root's; lower means tighter boxes. A root over
// two leaves gives 1, a lone leaf 0.
double FAabbTree::GetAreaRatio() const
{
	if (Root == NullNode)
	{
		return 0.0;
	}
	const double RootArea = Area(BoxOf(Nodes[static_cast<size_t>(Root)]));
	if (RootArea <= 0.0)
	{
		return 0.0;
	}
	double Sum = 0.0;
	for (const FNode& Node : Nodes)
	{
		if (Node.Height > 0)
		{
			Sum += Area(BoxOf(Node));
		}
	}
	return Sum / RootArea;
}

// Checks parent links, heights and boxes recursively and counts the leaves. Boxes must match
// exactly, since Refit copies the children's floats unrounded.
bool FAabbTree::ValidateNode(int32 NodeId, int32 ExpectedParent, int32& OutLeafCount) const
{
	const FNode& Node = Nodes[static_cast<size_t>(NodeId)];
	if (Node.Parent != ExpectedParent || Node.Height < 0)
	{
		return false;
	}
	if (Node.IsLeaf())
	{
		++OutLeafCount;
		return Node.Height == 0;
	}
	const FNode& Child1 = Nodes[static_cast<size_t>(Node.Child1)];
	const FNode& Child2 = Nodes[static_cast<size_t>(Node.Child2)];
	if (Node.Height != 1 + FMath::Max(Child1.Height, Child2.Height))
	{
		return false;
	}
	const FFloatBox Children = Union(BoxOf(Child1), BoxOf(Child2));
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		if (Node.Min[Axis] != Children.Min[Axis] || Node.Max[Axis] != Children.Max[Axis])
		{
			return false;
		}
	}
	return ValidateNode(Node.Child1, NodeId, OutLeafCount) && ValidateNode(Node.Child2, NodeId, OutLeafCount);
}

// Starts at the root, so a leaf that lost its link shows up only as a count different from
// ProxyCount.
bool FAabbTree::Validate() const
{
	if (Root == NullNode)
	{
		return ProxyCount == 0;
	}
	int32 LeafCount = 0;
	return ValidateNode(Root, NullNode, LeafCount) && LeafCount == ProxyCount;
}
