/*
 * Turns a token range holding a C++ type into an FTypeNode tree plus const and reference flags.
 * ParseType starts an FTypeReader, whose ReadTop strips qualifiers, has ReadNamed read the name
 * and template arguments, then applies the trailing '*', '&' and const. Classify maps known
 * templates to node kinds and, for containers, starts a nested reader on each argument it uses, so
 * recursion follows the nesting of the type. Types that cannot be described end in FParseError.
 */
#include "TypeParser.h"

namespace HeaderTool
{
namespace
{
bool IsWord(const FToken& Token)
{
	return Token.Kind == ETokenKind::Identifier || Token.Kind == ETokenKind::Number;
}

// Includes class, struct, enum and typename, so an inline forward declaration such as "class
// AActor*" reads the same as "AActor*".
bool IsQualifier(const FToken& Token)
{
	return Token.Kind == ETokenKind::Identifier &&
		   (Token.Text == "const" || Token.Text == "volatile" || Token.Text == "class" || Token.Text == "struct" ||
			   Token.Text == "enum" || Token.Text == "typename" || Token.Text == "mutable");
}

class FTypeReader
{
public:
	FTypeReader(const std::vector<FToken>& InTokens, size_t InBegin, size_t InEnd) : Tokens(InTokens), Pos(InBegin), End(InEnd) {}

	// For "const FString&" the node is FString with bConst and bReference set. For "const AActor*"
	// the const belongs to the pointee, so it goes into the node's text and bConst stays false.
	FParsedType ReadTop()
	{
		const int Line = Pos < End ? Tokens[Pos].Line : 0;
		FParsedType Result;
		bool bLeadingConst = false;
		while (Pos < End && IsQualifier(Tokens[Pos]))
		{
			bLeadingConst |= Tokens[Pos].Text == "const";
			++Pos;
		}
		FTypeNode Node = ReadNamed(Line);
		int PointerDepth = 0;
		while (Pos < End)
		{
			const FToken& Token = Tokens[Pos];
			if (Token.Is("*"))
			{
				++PointerDepth;
			}
			else if (Token.Is("&"))
			{
				Result.bReference = true;
			}
			else if (Token.Is("const"))
			{
				// Before a '*' a trailing const means the same as a leading one ("FString const").
				// After it, the const applies to the pointer itself and is dropped.
				if (PointerDepth == 0)
				{
					bLeadingConst = true;
				}
			}
			else
			{
				throw FParseError{Token.Line, "unexpected '" + Token.Text + "' in type"};
			}
			++Pos;
		}
		if (PointerDepth > 1)
		{
			throw FParseError{Line, "pointers to pointers cannot be reflected"};
		}
		if (PointerDepth == 1)
		{
			Node = MakePointerNode(Node, Line);
			if (bLeadingConst)
			{
				Node.CppText = "const " + Node.CppText;
			}
		}
		else
		{
			Result.bConst = bLeadingConst;
		}
		Result.Node = Node;
		return Result;
	}

private:
	FTypeNode MakePointerNode(const FTypeNode& Pointee, int Line) const
	{
		// Classify leaves the kind alone for templates it does not know, so the search for '<' is
		// what rejects a pointer to one of those.
		if (Pointee.Kind != FTypeNode::EKind::Value || !Pointee.Children.empty() || Pointee.CppText.find('<') != std::string::npos)
		{
			throw FParseError{Line, "only pointers to object classes can be reflected, not '" + Pointee.CppText + "*'"};
		}
		FTypeNode Node;
		Node.CppText = Pointee.CppText + "*";
		// A UClass pointer refers to a class rather than an instance. It gets the Class kind with
		// UObject as its class, meaning no narrower base is known.
		if (ShortName(Pointee.CppText) == "UClass")
		{
			Node.Kind = FTypeNode::EKind::Class;
			Node.ClassName = "UObject";
		}
		else
		{
			Node.Kind = FTypeNode::EKind::Object;
			Node.ClassName = ShortName(Pointee.CppText);
		}
		return Node;
	}

	// Keeps what follows the last "::", so "Game::AFoo" and "::AFoo" both give "AFoo".
	static std::string ShortName(const std::string& Qualified)
	{
		const size_t Colon = Qualified.rfind("::");
		return Colon == std::string::npos ? Qualified : Qualified.substr(Colon + 2);
	}

	// A possibly qualified name with optional template arguments; inner arguments may carry pointers.
	FTypeNode ReadNamed(int Line)
	{
		std::string Name;
		if (Pos < End && Tokens[Pos].Is("::"))
		{
			Name += "::";
			++Pos;
		}
		if (Pos >= End || Tokens[Pos].Kind != ETokenKind::Identifier)
		{
			throw FParseError{Pos < End ? Tokens[Pos].Line : Line, "expected a type name"};
		}
		Name += Tokens[Pos++].Text;
		// Takes "::" only with an identifier behind it; a stray one is left for ReadTop to reject.
		while (Pos + 1 < End && Tokens[Pos].Is("::") && Tokens[Pos + 1].Kind == ETokenKind::Identifier)
		{
			Name += "::" + Tokens[Pos + 1].Text;
			Pos += 2;
		}
		// Built-in multi-word types.
		while (Pos < End && (Name == "unsigned" || Name == "signed" || Name == "long" || Name == "short") &&
			   Tokens[Pos].Kind == ETokenKind::Identifier && !IsQualifier(Tokens[Pos]))
		{
			Name += " " + Tokens[Pos++].Text;
		}

		FTypeNode Node;
		Node.CppText = Name;
		if (Pos < End && Tokens[Pos].Is("<"))
		{
			// Each argument is a half-open token range. In TMap<FName, TArray<int32>> the inner
			// brackets raise Depth to 1 and back to 0, and the last '>' ends the list, giving the
			// ranges FName and TArray<int32>.
			std::vector<std::pair<size_t, size_t>> Args;
			++Pos;
			size_t ArgBegin = Pos;
			int Depth = 0;
			for (;; ++Pos)
			{
				if (Pos >= End)
				{
					throw FParseError{Line, "unbalanced '<' in type '" + Name + "'"};
				}
				const FToken& Token = Tokens[Pos];
				// Round and square brackets count too, so the comma in TFunction<void(int32,
				// float)> does not split the argument.
				if (Token.Is("<") || Token.Is("(") || Token.Is("["))
				{
					++Depth;
				}
				else if ((Token.Is(">") || Token.Is(")") || Token.Is("]")) && Depth > 0)
				{
					--Depth;
				}
				else if (Token.Is(">") && Depth == 0)
				{
					Args.emplace_back(ArgBegin, Pos);
					++Pos;
					break;
				}
				else if (Token.Is(",") && Depth == 0)
				{
					Args.emplace_back(ArgBegin, Pos);
					ArgBegin = Pos + 1;
				}
			}
			std::string ArgText;
			for (size_t Index = 0; Index < Args.size(); ++Index)
			{
				ArgText += (Index ? ", " : "") + JoinTokens(Tokens, Args[Index].first, Args[Index].second);
			}
			// The text is rebuilt from tokens, so spacing and comments in the header do not affect
			// it.
			Node.CppText = Name + "<" + ArgText + ">";
			Classify(Node, ShortName(Name), Args, Line);
		}
		return Node;
	}

	// The nested reader works on the same token vector with absolute positions, so its errors
	// carry real line numbers. Only the node is passed on: a const on a value argument is dropped.
	FTypeNode ReadArgument(std::pair<size_t, size_t> Range) const
	{
		FTypeReader Inner(Tokens, Range.first, Range.second);
		FParsedType Parsed = Inner.ReadTop();
		if (Parsed.bReference)
		{
			throw FParseError{Tokens[Range.first].Line, "references cannot be stored in containers"};
		}
		return Parsed.Node;
	}

	// The last identifier that is not a qualifier wins, so "const class Game::AFoo" gives "AFoo".
	// An empty list, as in TObjectPtr<>, still counts as one empty range, passes Need(1) and is
	// rejected here.
	std::string ArgumentClassName(std::pair<size_t, size_t> Range, int Line) const
	{
		std::string Name;
		for (size_t Index = Range.first; Index < Range.second; ++Index)
		{
			if (Tokens[Index].Kind == ETokenKind::Identifier && !IsQualifier(Tokens[Index]))
			{
				Name = Tokens[Index].Text;
			}
		}
		if (Name.empty())
		{
			throw FParseError{Line, "expected a class name"};
		}
		return Name;
	}

	// Containers get child nodes, while object wrappers record just a class name. Another template
	// keeps its kind and is described by CppText alone.
	void Classify(FTypeNode& Node, const std::string& Template, const std::vector<std::pair<size_t, size_t>>& Args, int Line) const
	{
		auto Need = [&](size_t Count) {
			// Checks for too few arguments only; extra ones, such as an allocator, stay in CppText
			// without a child node.
			if (Args.size() < Count)
			{
				throw FParseError{Line, Template + " needs " + std::to_string(Count) + " type argument(s)"};
			}
		};
		using EKind = FTypeNode::EKind;
		if (Template == "TArray")
		{
			Need(1);
			Node.Kind = EKind::Array;
			Node.Children.push_back(ReadArgument(Args[0]));
		}
		else if (Template == "TSet")
		{
			Need(1);
			Node.Kind = EKind::Set;
			Node.Children.push_back(ReadArgument(Args[0]));
		}
		else if (Template == "TMap")
		{
			Need(2);
			Node.Kind = EKind::Map;
			Node.Children.push_back(ReadArgument(Args[0]));
			Node.Children.push_back(ReadArgument(Args[1]));
		}
		else if (Template == "TObjectPtr" || Template == "TWeakObjectPtr" || Template == "TSoftObjectPtr" ||
				 Template == "TSoftClassPtr" || Template == "TSubclassOf" || Template == "TScriptInterface")
		{
			Need(1);
			Node.ClassName = ArgumentClassName(Args[0], Line);
			Node.Kind = Template == "TObjectPtr"		 ? EKind::Object
						: Template == "TWeakObjectPtr" ? EKind::WeakObject
						: Template == "TSoftObjectPtr" ? EKind::SoftObject
						: Template == "TSoftClassPtr"	 ? EKind::SoftClass
						: Template == "TSubclassOf"	 ? EKind::Class
													 : EKind::Interface;
			// Interfaces are named by their U class: TScriptInterface<IUsable> is recorded as
			// UUsable.
			if (Node.Kind == EKind::Interface && Node.ClassName.size() > 1 && Node.ClassName[0] == 'I')
			{
				Node.ClassName = "U" + Node.ClassName.substr(1);
			}
			// Keeps TObjectPtr<UClass> equal to a raw UClass pointer, which MakePointerNode treats
			// the same way.
			if (Node.Kind == EKind::Object && Node.ClassName == "UClass")
			{
				Node.Kind = EKind::Class;
				Node.ClassName = "UObject";
			}
		}
	}

	const std::vector<FToken>& Tokens;
	size_t Pos;
	size_t End;
};
} // namespace

std::string JoinTokens(const std::vector<FToken>& Tokens, size_t Begin, size_t End)
{
	std::string Text;
	for (size_t Index = Begin; Index < End; ++Index)
	{
		// "const int32" keeps its space, while "AActor*" and "Game::AFoo" gain none. A word after
		// a string literal is also set apart, since it could otherwise read as a literal suffix.
		if (Index > Begin && IsWord(Tokens[Index]) && (IsWord(Tokens[Index - 1]) || Tokens[Index - 1].Kind == ETokenKind::String))
		{
			Text += ' ';
		}
		else if (Index > Begin && Tokens[Index - 1].Is(","))
		{
			Text += ' ';
		}
		Text += Tokens[Index].Text;
	}
	return Text;
}

FParsedType ParseType(const std::vector<FToken>& Tokens, size_t Begin, size_t End)
{
	if (Begin >= End)
	{
		throw FParseError{Begin < Tokens.size() ? Tokens[Begin].Line : 0, "missing type"};
	}
	FTypeReader Reader(Tokens, Begin, End);
	return Reader.ReadTop();
}
} // namespace HeaderTool
