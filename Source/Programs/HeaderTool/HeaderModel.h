#pragma once

#include <set>
#include <string>
#include <vector>

namespace HeaderTool
{
struct FSpecifier
{
	std::string Key;
	std::string Value;
};

// The contents of one marker's parentheses: plain specifiers and the meta=(...) entries.
struct FSpecifierList
{
	std::vector<FSpecifier> Items;
	std::vector<FSpecifier> Meta;
	int Line = 0;

	bool Has(const std::string& Key) const;
	std::string Get(const std::string& Key) const;
};

// How a reflected C++ type is described to the runtime. Everything that is not a container or an object
// reference is a "Value": the runtime classifies those itself from the C++ type (numbers, strings, enums,
// structs, delegates), which needs only complete types the generated source already sees.
struct FTypeNode
{
	enum class EKind
	{
		Value,
		Object,
		WeakObject,
		SoftObject,
		SoftClass,
		Class,
		Interface,
		Array,
		Map,
		Set,
	};

	EKind Kind = EKind::Value;
	std::string CppText;
	// The referenced class (C++ name with prefix) for object-like kinds.
	std::string ClassName;
	std::vector<FTypeNode> Children;
};

struct FPropertyDecl
{
	std::string Name;
	FTypeNode Type;
	FSpecifierList Specifiers;
	std::string Access;
	std::string ArrayDim;
	bool bBitfield = false;
	int Line = 0;
	int Condition = 0;
};

struct FParamDecl
{
	std::string Name;
	FTypeNode Type;
	bool bConst = false;
	bool bReference = false;
	std::string Default;
};

struct FFunctionDecl
{
	std::string Name;
	FSpecifierList Specifiers;
	std::vector<FParamDecl> Params;
	bool bHasReturn = false;
	FTypeNode Return;
	bool bStatic = false;
	bool bConst = false;
	bool bVirtual = false;
	std::string Access;
	int Line = 0;
	int Condition = 0;
};

struct FDelegateDecl
{
	std::string Name;
	bool bMulticast = false;
	bool bHasReturn = false;
	FTypeNode Return;
	std::vector<FParamDecl> Params;
	std::string OwnerClass;
	int Line = 0;
	int Condition = 0;
};

struct FClassDecl
{
	enum class EKind
	{
		Class,
		Struct,
		Interface,
		NativeInterface,
	};

	EKind Kind = EKind::Class;
	std::string Name;
	std::string Super;
	std::vector<std::string> Bases;
	FSpecifierList Specifiers;
	std::vector<FPropertyDecl> Properties;
	std::vector<FFunctionDecl> Functions;
	std::string GeneratedBodyKind;
	int GeneratedBodyLine = 0;
	// Every identifier of the body, to see which _Implementation/_Validate the author declared.
	std::set<std::string> Identifiers;
	int Line = 0;
	int Condition = 0;
};

struct FEnumEntry
{
	std::string Name;
	std::string Value;
	std::vector<FSpecifier> Meta;
};

struct FEnumDecl
{
	std::string Name;
	std::string Underlying;
	bool bEnumClass = false;
	bool bNamespaced = false;
	FSpecifierList Specifiers;
	std::vector<FEnumEntry> Entries;
	int Line = 0;
	int Condition = 0;
};

struct FHeaderModel
{
	std::vector<FEnumDecl> Enums;
	std::vector<FClassDecl> Classes;
	std::vector<FDelegateDecl> Delegates;
	std::vector<std::string> Conditions;
	std::vector<std::string> Includes;
};
} // namespace HeaderTool
