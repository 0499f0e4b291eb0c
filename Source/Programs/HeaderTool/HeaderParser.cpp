/*
 * Turns a header's token stream into an FHeaderModel holding its reflected classes, structs,
 * interfaces, enums and dynamic delegates. Run walks the top level and hands each marker macro to
 * a Parse method; ParseClass goes on through ParseBases and ParseBody, which calls ParseProperty,
 * ParseFunction and ParseDelegate for members. They share one cursor, Pos, and each leaves it just
 * past what it consumed, while helpers such as MatchClose and DeclarationEnd work on token indices
 * and leave Pos alone. This is no full C++ parser: unmarked code is stepped over token by token.
 * The first broken rule throws FParseError through Fail, so a caller gets either a complete model
 * or none.
 */
#include "HeaderParser.h"

#include "TypeParser.h"

#include <algorithm>
#include <cctype>

namespace HeaderTool
{
namespace
{
// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holds for non-ASCII bytes on platforms where char is signed.
std::string Lower(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Text;
}

// Compares without regard to case, so "editanywhere" passes for "EditAnywhere". The key keeps the
// author's spelling in the model, which is why Has and Get lower both sides again.
bool Contains(const std::vector<const char*>& Known, const std::string& Key)
{
	const std::string Wanted = Lower(Key);
	return std::any_of(Known.begin(), Known.end(), [&](const char* Entry) { return Lower(Entry) == Wanted; });
}

// These tables are allow-lists: ParseSpecifiers rejects a key that is missing from the one for its
// marker, so supporting a new specifier starts with an entry here. "meta" must stay in each table,
// since the check runs on that key as well.
const std::vector<const char*> PropertySpecifiers = {"EditAnywhere", "EditInstanceOnly", "EditDefaultsOnly", "VisibleAnywhere",
	"VisibleInstanceOnly", "VisibleDefaultsOnly", "BlueprintReadWrite", "BlueprintReadOnly", "BlueprintAssignable",
	"BlueprintCallable", "BlueprintAuthorityOnly", "BlueprintGetter", "BlueprintSetter", "Category", "Config", "GlobalConfig",
	"Transient", "DuplicateTransient", "NonPIEDuplicateTransient", "TextExportTransient", "SaveGame", "Replicated",
	"ReplicatedUsing", "NotReplicated", "RepRetry", "Instanced", "Export", "NoClear", "EditFixedSize", "AdvancedDisplay",
	"SimpleDisplay", "Interp", "NonTransactional", "AssetRegistrySearchable", "SkipSerialization", "Setter", "Getter",
	"FieldNotify", "EditInline", "Localized", "Native", "meta"};
const std::vector<const char*> FunctionSpecifiers = {"BlueprintCallable", "BlueprintPure", "BlueprintImplementableEvent",
	"BlueprintNativeEvent", "BlueprintAuthorityOnly", "BlueprintCosmetic", "BlueprintGetter", "BlueprintSetter", "Category",
	"Server", "Client", "NetMulticast", "Reliable", "Unreliable", "WithValidation", "Exec", "CallInEditor", "SealedEvent",
	"ServiceRequest", "ServiceResponse", "Const", "Variadic", "FieldNotify", "BlueprintInternalUseOnly", "meta"};
const std::vector<const char*> ClassSpecifiers = {"Abstract", "Blueprintable", "NotBlueprintable", "BlueprintType",
	"NotBlueprintType", "Config", "DefaultConfig", "GlobalUserConfig", "ProjectUserConfig", "PerObjectConfig",
	"PerPlatformConfig", "ConfigDoNotCheckDefaults", "Transient", "NonTransient", "MinimalAPI", "Within", "ClassGroup",
	"HideCategories", "ShowCategories", "AutoExpandCategories", "AutoCollapseCategories", "PrioritizeCategories", "HideDropdown",
	"Placeable", "NotPlaceable", "Deprecated", "EditInlineNew", "NotEditInlineNew", "DefaultToInstanced", "CollapseCategories",
	"DontCollapseCategories", "HideFunctions", "ShowFunctions", "Const", "CustomConstructor", "Intrinsic", "NoExport",
	"Experimental", "EarlyAccessPreview", "SparseClassDataType", "Optional", "ConversionRoot", "ComponentWrapperClass",
	"AdvancedClassDisplay", "DependsOn", "CustomThunkTemplates", "meta"};
const std::vector<const char*> StructSpecifiers = {"BlueprintType", "Atomic", "Immutable", "NoExport", "HasDefaults",
	"HasNoOpConstructor", "IsAlwaysAccessible", "IsCoreType", "meta"};
const std::vector<const char*> EnumSpecifiers = {"BlueprintType", "Flags", "meta"};
const std::vector<const char*> InterfaceSpecifiers = {"MinimalAPI", "Blueprintable", "NotBlueprintable", "BlueprintType",
	"ConversionRoot", "meta"};

// One instance parses one stream, once: Run moves the finished model out. The parser keeps
// references to the stream and its tokens, so the stream must outlive it.
class FParser
{
public:
	explicit FParser(const FTokenStream& InStream) : Stream(InStream), Tokens(InStream.Tokens) {}

	FHeaderModel Run()
	{
		// Conditions are taken over whole from the stream, and declarations keep only the integer
		// Condition of one of their tokens.
		Model.Conditions = Stream.Conditions;
		Model.Includes = Stream.Includes;
		while (!AtEnd())
		{
			const FToken& Token = Current();
			if (Token.Kind != ETokenKind::Identifier)
			{
				++Pos;
				continue;
			}
			if (Token.Text == "UCLASS")
			{
				ParseClass(FClassDecl::EKind::Class);
			}
			else if (Token.Text == "USTRUCT")
			{
				ParseClass(FClassDecl::EKind::Struct);
			}
			else if (Token.Text == "UINTERFACE")
			{
				ParseClass(FClassDecl::EKind::Interface);
			}
			else if (Token.Text == "UENUM")
			{
				ParseEnum();
			}
			else if (IsDynamicDelegateMacro(Token.Text))
			{
				ParseDelegate(std::string());
			}
			else if (Token.Text == "UPROPERTY" || Token.Text == "UFUNCTION" || Token.Text.rfind("GENERATED_", 0) == 0)
			{
				Fail(Token.Line, Token.Text + " outside a reflected class or struct");
			}
			else
			{
				++Pos;
			}
		}
		// Model is a data member, so without std::move the return would copy it. Afterwards the
		// parser's own model is left moved-from.
		return std::move(Model);
	}

private:
	// The noreturn attribute lets value-returning methods such as MatchClose and DeclarationEnd
	// finish with a call to Fail and no dummy return.
	[[noreturn]] void Fail(int Line, const std::string& Message) const { throw FParseError{Line, Message}; }

	// Loops rely on the EndOfFile token that closes the stream: it is the sentinel that keeps
	// Tokens[Pos] in range, so no step may move past it.
	bool AtEnd() const { return Tokens[Pos].Kind == ETokenKind::EndOfFile; }
	const FToken& Current() const { return Tokens[Pos]; }

	const FToken& Expect(const char* Text)
	{
		if (!Current().Is(Text))
		{
			Fail(Current().Line, std::string("expected '") + Text + "' but found '" + Current().Text + "'");
		}
		return Tokens[Pos++];
	}

	std::string ExpectIdentifier(const char* What)
	{
		if (Current().Kind != ETokenKind::Identifier)
		{
			Fail(Current().Line, std::string("expected ") + What + " but found '" + Current().Text + "'");
		}
		return Tokens[Pos++].Text;
	}

	// Index of the token closing the bracket opened at Open.
	size_t MatchClose(size_t Open) const
	{
		const std::string OpenText = Tokens[Open].Text;
		const std::string CloseText = OpenText == "(" ? ")" : OpenText == "{" ? "}" : "]";
		int Depth = 0;
		for (size_t Index = Open; Tokens[Index].Kind != ETokenKind::EndOfFile; ++Index)
		{
			if (Tokens[Index].Is(OpenText.c_str()))
			{
				++Depth;
			}
			else if (Tokens[Index].Is(CloseText.c_str()) && --Depth == 0)
			{
				return Index;
			}
		}
		Fail(Tokens[Open].Line, "unbalanced '" + OpenText + "'");
	}

	// "Key", "Key = Value" or "meta = (...)" entries between the marker's parentheses.
	FSpecifierList ParseSpecifiers(const std::vector<const char*>* Known, const char* Marker)
	{
		FSpecifierList List;
		List.Line = Current().Line;
		if (!Current().Is("("))
		{
			Fail(Current().Line, std::string(Marker) + " must be followed by '('");
		}
		const size_t Close = MatchClose(Pos);
		++Pos;
		while (Pos < Close)
		{
			// Stray commas are skipped here, so a trailing comma such as (Transient,) is accepted.
			if (Current().Is(","))
			{
				++Pos;
				continue;
			}
			if (Current().Kind != ETokenKind::Identifier)
			{
				Fail(Current().Line, std::string("malformed ") + Marker + " specifier '" + Current().Text + "'");
			}
			FSpecifier Item;
			Item.Key = Tokens[Pos++].Text;
			if (Current().Is("="))
			{
				++Pos;
				if (Current().Is("("))
				{
					const size_t ValueClose = MatchClose(Pos);
					if (Lower(Item.Key) == "meta")
					{
						ParseMetaList(Pos + 1, ValueClose, List.Meta);
					}
					else
					{
						// A parenthesised value is stored as text without its outer parentheses:
						// HideCategories = (Input, Rendering) becomes one item whose Value spans
						// both names. Splitting it is left to whoever reads the model.
						Item.Value = JoinTokens(Tokens, Pos + 1, ValueClose);
					}
					Pos = ValueClose + 1;
				}
				else
				{
					Item.Value = ReadValue(Close);
				}
			}
			// The check comes after the value has been read, but it reports List.Line, the line of
			// the opening parenthesis, even when the list spans several lines.
			if (Known && !Contains(*Known, Item.Key))
			{
				Fail(List.Line, std::string("unknown ") + Marker + " specifier '" + Item.Key + "'");
			}
			// "meta" never becomes an item, as its entries already went to List.Meta. Has and Get
			// search Items alone, so they don't find meta keys.
			if (Lower(Item.Key) != "meta")
			{
				List.Items.push_back(Item);
			}
			// Catches a missing comma: in (Transient Config) the cursor stands on Config after the
			// first key, still before Close, and parsing stops instead of guessing.
			if (!Current().Is(",") && Pos < Close)
			{
				Fail(Current().Line, std::string("expected ',' between ") + Marker + " specifiers, found '" + Current().Text + "'");
			}
		}
		Pos = Close + 1;
		return List;
	}

	// A specifier value up to the next top-level ',' or the list end; string quotes are removed.
	std::string ReadValue(size_t Limit)
	{
		const size_t Begin = Pos;
		while (Pos < Limit && !Current().Is(","))
		{
			if (Current().Is("("))
			{
				Pos = MatchClose(Pos);
			}
			++Pos;
		}
		if (Begin == Pos)
		{
			Fail(Tokens[Begin].Line, "missing specifier value");
		}
		// Only a value that is exactly one string literal loses its quotes. Anything longer is
		// joined as source text, quotes included.
		if (Pos - Begin == 1 && Tokens[Begin].Kind == ETokenKind::String)
		{
			return Unquote(Tokens[Begin].Text);
		}
		return JoinTokens(Tokens, Begin, Pos);
	}

	// Takes what lies between the first and the last quote, so a prefix before the opening quote
	// is dropped as well. Each escaping backslash goes and the character after it stays: the
	// literal "a\"b" yields a"b.
	static std::string Unquote(const std::string& Literal)
	{
		const size_t First = Literal.find('"');
		const size_t Last = Literal.rfind('"');
		std::string Inner = Literal.substr(First + 1, Last - First - 1);
		std::string Result;
		for (size_t Index = 0; Index < Inner.size(); ++Index)
		{
			if (Inner[Index] == '\\' && Index + 1 < Inner.size())
			{
				++Index;
			}
			Result += Inner[Index];
		}
		return Result;
	}

	// Reads the entries between Begin and End, both given as indices inside the meta parentheses.
	// ReadValue works on the shared cursor, so Pos is moved there for the loop and put back at the
	// end; the caller then steps over the whole group itself. A key without "=" is kept with an
	// empty Value.
	void ParseMetaList(size_t Begin, size_t End, std::vector<FSpecifier>& Out)
	{
		const size_t Saved = Pos;
		Pos = Begin;
		while (Pos < End)
		{
			if (Current().Is(","))
			{
				++Pos;
				continue;
			}
			FSpecifier Item;
			Item.Key = ExpectIdentifier("a meta key");
			if (Current().Is("="))
			{
				++Pos;
				Item.Value = ReadValue(End);
			}
			Out.push_back(Item);
		}
		Pos = Saved;
	}

	// A type's name after "class"/"struct", skipping export macros (FOO_API) and alignment attributes.
	std::string ReadTypeName()
	{
		while (Current().Kind == ETokenKind::Identifier)
		{
			const std::string& Word = Current().Text;
			// The length test demands at least one character before the suffix, so an identifier
			// that is just "_API" counts as the type's name.
			const bool bExportMacro = Word.size() > 4 && Word.compare(Word.size() - 4, 4, "_API") == 0;
			if (bExportMacro)
			{
				++Pos;
				continue;
			}
			if (Word == "alignas")
			{
				++Pos;
				Pos = MatchClose(Pos) + 1;
				continue;
			}
			break;
		}
		return ExpectIdentifier("a type name");
	}

	// Leaves Pos on the "{" of the definition, or on whatever else follows the name when there is
	// no base list; the callers check for "{" themselves.
	void ParseBases(FClassDecl& Decl)
	{
		if (Current().Is("final"))
		{
			++Pos;
		}
		if (!Current().Is(":"))
		{
			return;
		}
		++Pos;
		while (!Current().Is("{"))
		{
			if (AtEnd())
			{
				Fail(Decl.Line, "missing '{' after the base list of " + Decl.Name);
			}
			// C++ defaults: an unlabelled base is public for a struct and private for a class. It
			// is reset for each base, because an access word covers only the base it precedes.
			std::string Access = Decl.Kind == FClassDecl::EKind::Struct ? "public" : "private";
			while (Current().Is("public") || Current().Is("protected") || Current().Is("private") || Current().Is("virtual"))
			{
				if (!Current().Is("virtual"))
				{
					Access = Current().Text;
				}
				++Pos;
			}
			const size_t Begin = Pos;
			int Depth = 0;
			// Angle brackets are counted so that the comma in TBase<A, B> doesn't split one base
			// into two.
			while (!AtEnd() && !(Depth == 0 && (Current().Is(",") || Current().Is("{"))))
			{
				Depth += Current().Is("<") ? 1 : Current().Is(">") ? -1 : 0;
				++Pos;
			}
			const std::string Base = JoinTokens(Tokens, Begin, Pos);
			// Non-public bases are left out of the model, and Super is the first of those that
			// remain. For "AFoo : private FBar, public AActor, public IBaz" Bases holds AActor and
			// IBaz, and Super is AActor.
			if (Access == "public")
			{
				Decl.Bases.push_back(Base);
			}
			if (Current().Is(","))
			{
				++Pos;
			}
		}
		if (!Decl.Bases.empty())
		{
			Decl.Super = Decl.Bases.front();
		}
	}

	void ParseClass(FClassDecl::EKind Kind)
	{
		const int MarkerLine = Current().Line;
		const char* Marker = Kind == FClassDecl::EKind::Class ? "UCLASS" : Kind == FClassDecl::EKind::Struct ? "USTRUCT" : "UINTERFACE";
		++Pos;
		FClassDecl Decl;
		Decl.Kind = Kind;
		const std::vector<const char*>* Known = Kind == FClassDecl::EKind::Class	? &ClassSpecifiers
												: Kind == FClassDecl::EKind::Struct ? &StructSpecifiers
																					: &InterfaceSpecifiers;
		Decl.Specifiers = ParseSpecifiers(Known, Marker);
		const char* Keyword = Kind == FClassDecl::EKind::Struct ? "struct" : "class";
		if (!Current().Is(Keyword))
		{
			Fail(MarkerLine, std::string(Marker) + " must be followed by a " + Keyword + " declaration");
		}
		// Taken from the class or struct keyword, whereas Line stays on the marker macro, where
		// errors about the type as a whole are reported.
		Decl.Condition = Current().Condition;
		++Pos;
		Decl.Name = ReadTypeName();
		Decl.Line = MarkerLine;
		ParseBases(Decl);
		if (!Current().Is("{"))
		{
			Fail(MarkerLine, std::string(Marker) + " must be followed by a " + Keyword + " definition, not a declaration");
		}
		ParseBody(Decl);
		// The interface is stored before its I-class is looked for, and nothing else is added to
		// Classes in between, so in Model.Classes the two stand next to each other, UINTERFACE
		// first.
		Model.Classes.push_back(Decl);

		if (Kind == FClassDecl::EKind::Interface)
		{
			ParseNativeInterface(Decl);
		}
	}

	// The I-class that goes with a UINTERFACE: the next "class IName" definition.
	void ParseNativeInterface(const FClassDecl& Interface)
	{
		// Swaps the one-letter prefix: UInteractable needs IInteractable.
		const std::string Wanted = "I" + Interface.Name.substr(1);
		while (!AtEnd())
		{
			if (Current().Is("class"))
			{
				const size_t Saved = Pos;
				++Pos;
				const std::string Name = ReadTypeName();
				if (Name == Wanted)
				{
					FClassDecl Decl;
					Decl.Kind = FClassDecl::EKind::NativeInterface;
					Decl.Name = Name;
					Decl.Line = Tokens[Saved].Line;
					Decl.Condition = Tokens[Saved].Condition;
					ParseBases(Decl);
					if (!Current().Is("{"))
					{
						Fail(Decl.Line, "interface class " + Name + " must be defined after its UINTERFACE");
					}
					ParseBody(Decl);
					Model.Classes.push_back(Decl);
					return;
				}
				// Some other class, for instance a forward declaration: go back to just after the
				// keyword and keep searching, since ReadTypeName has moved the cursor.
				Pos = Saved + 1;
				continue;
			}
			// The pair must not be separated by another reflected type. Stopping here turns a
			// forgotten I-class into an error on the UINTERFACE instead of a search through the
			// rest of the header.
			if (Current().Is("UCLASS") || Current().Is("USTRUCT") || Current().Is("UINTERFACE") || Current().Is("UENUM"))
			{
				break;
			}
			++Pos;
		}
		Fail(Interface.Line, "UINTERFACE " + Interface.Name + " needs its interface class " + Wanted);
	}

	// Pos must be on the "{" and ends after its "}". Access follows the labels as they are met and
	// is copied into each property and function, so members must be handled in source order.
	void ParseBody(FClassDecl& Decl)
	{
		const size_t Close = MatchClose(Pos);
		++Pos;
		std::string Access = Decl.Kind == FClassDecl::EKind::Struct ? "public" : "private";
		while (Pos < Close)
		{
			const FToken& Token = Current();
			if (Token.Kind == ETokenKind::Identifier)
			{
				// Records the words this loop visits itself. Tokens consumed by ParseProperty,
				// ParseFunction or ParseDelegate are not added, but a plain declaration such as
				// "void Fire_Implementation();" is walked word by word and so shows up here.
				Decl.Identifiers.insert(Token.Text);
			}
			// The ":" has to follow directly, so the word public in "struct FInner : public FBase"
			// does not change the access of later members.
			if ((Token.Is("public") || Token.Is("protected") || Token.Is("private")) && Tokens[Pos + 1].Is(":"))
			{
				Access = Token.Text;
				Pos += 2;
			}
			else if (Token.Is("{"))
			{
				const size_t BlockClose = MatchClose(Pos);
				for (size_t Index = Pos; Index < BlockClose; ++Index)
				{
					if (Tokens[Index].Kind == ETokenKind::Identifier)
					{
						CheckNoNestedMarker(Tokens[Index]);
						Decl.Identifiers.insert(Tokens[Index].Text);
					}
				}
				Pos = BlockClose + 1;
			}
			else if (Token.Is("UPROPERTY"))
			{
				++Pos;
				ParseProperty(Decl, Access);
			}
			else if (Token.Is("UFUNCTION"))
			{
				++Pos;
				ParseFunction(Decl, Access);
			}
			else if (Token.Kind == ETokenKind::Identifier && Token.Text.rfind("GENERATED_", 0) == 0 &&
					 Token.Text.size() >= 14 && Token.Text.compare(Token.Text.size() - 5, 5, "_BODY") == 0)
			{
				// A GeneratedBodyLine of 0 stands for "none seen yet"; the same test after the
				// loop finds a type without the macro.
				if (Decl.GeneratedBodyLine != 0)
				{
					Fail(Token.Line, "second " + Token.Text + " in " + Decl.Name);
				}
				Decl.GeneratedBodyKind = Token.Text;
				Decl.GeneratedBodyLine = Token.Line;
				++Pos;
				Expect("(");
				Expect(")");
				// The generated body leaves classes private and structs public, as the engine's does.
				Access = Decl.Kind == FClassDecl::EKind::Struct ? "public" : "private";
				// These older macros leave the section public, so members after them are recorded
				// as public until the next label. With GENERATED_BODY() in a class, members that
				// follow count as private until a label says otherwise.
				if (Decl.GeneratedBodyKind == "GENERATED_UCLASS_BODY" || Decl.GeneratedBodyKind == "GENERATED_USTRUCT_BODY" ||
					Decl.GeneratedBodyKind == "GENERATED_UINTERFACE_BODY" || Decl.GeneratedBodyKind == "GENERATED_IINTERFACE_BODY")
				{
					Access = "public";
				}
			}
			else if (Token.Kind == ETokenKind::Identifier && IsDynamicDelegateMacro(Token.Text))
			{
				ParseDelegate(Decl.Name);
			}
			else
			{
				if (Token.Kind == ETokenKind::Identifier)
				{
					CheckNoNestedMarker(Token);
				}
				++Pos;
			}
		}
		Pos = Close + 1;
		// The exemption holds for structs alone. A UCLASS marked NoExport still needs its
		// generated body.
		const bool bNoExport = Decl.Kind == FClassDecl::EKind::Struct && Decl.Specifiers.Has("NoExport");
		if (Decl.GeneratedBodyLine == 0 && !bNoExport)
		{
			Fail(Decl.Line, Decl.Name + " needs GENERATED_BODY()");
		}
	}

	void CheckNoNestedMarker(const FToken& Token) const
	{
		if (Token.Text == "UCLASS" || Token.Text == "USTRUCT" || Token.Text == "UENUM" || Token.Text == "UINTERFACE")
		{
			Fail(Token.Line, "nested reflected types are not supported (" + Token.Text + ")");
		}
	}

	// End of a member declaration: the ';' at bracket depth 0, or the close of an inline function body.
	size_t DeclarationEnd(size_t Begin, bool bAllowBody) const
	{
		int Depth = 0;
		for (size_t Index = Begin; Tokens[Index].Kind != ETokenKind::EndOfFile; ++Index)
		{
			const FToken& Token = Tokens[Index];
			if (Token.Is("(") || Token.Is("[") || (Token.Is("{") && !bAllowBody))
			{
				++Depth;
			}
			else if (Token.Is(")") || Token.Is("]") || (Token.Is("}") && !bAllowBody))
			{
				--Depth;
			}
			else if (Token.Is("{") && bAllowBody && Depth == 0)
			{
				return Index;
			}
			else if (Token.Is(";") && Depth == 0)
			{
				return Index;
			}
			else if (Token.Is("}") && Depth <= 0)
			{
				break;
			}
		}
		Fail(Tokens[Begin].Line, "declaration is not terminated by ';'");
	}

	// Called with Pos on the "(" after UPROPERTY. The declaration is cut at Split: the token
	// before it is the name, the tokens before that are the type. In "uint8 bHidden : 1;" Split is
	// the ":", the name is bHidden and the type is uint8. Initialisers are not kept.
	void ParseProperty(FClassDecl& Decl, const std::string& Access)
	{
		FPropertyDecl Property;
		Property.Specifiers = ParseSpecifiers(&PropertySpecifiers, "UPROPERTY");
		Property.Access = Access;
		Property.Line = Property.Specifiers.Line;
		Property.Condition = Current().Condition;
		if (Decl.Kind == FClassDecl::EKind::NativeInterface)
		{
			Fail(Property.Line, "interfaces cannot have UPROPERTY members");
		}
		const size_t End = DeclarationEnd(Pos, false);
		size_t TypeBegin = Pos;
		while (TypeBegin < End && (Tokens[TypeBegin].Is("mutable") || Tokens[TypeBegin].Is("inline")))
		{
			++TypeBegin;
		}
		if (Tokens[TypeBegin].Is("static"))
		{
			Fail(Property.Line, "static members cannot be UPROPERTY");
		}
		// The declarator ends at the first top-level '=', '{', '[' or bit-field ':'.
		size_t Split = TypeBegin;
		int AngleDepth = 0;
		for (; Split < End; ++Split)
		{
			const FToken& Token = Tokens[Split];
			if (Token.Is("<"))
			{
				++AngleDepth;
			}
			else if (Token.Is(">"))
			{
				--AngleDepth;
			}
			else if (AngleDepth == 0 && (Token.Is("=") || Token.Is("{") || Token.Is("[") || Token.Is(":")))
			{
				break;
			}
			else if (AngleDepth == 0 && Token.Is(","))
			{
				Fail(Token.Line, "one UPROPERTY declares one member");
			}
			else if (Token.Is("("))
			{
				Fail(Token.Line, "UPROPERTY must be followed by a member variable, not a function");
			}
		}
		// Both a type and a name are needed. Split - 1 == TypeBegin means a single token, and
		// testing Split == TypeBegin first keeps Split - 1 from reading a token before the
		// declaration.
		if (Split == TypeBegin || Tokens[Split - 1].Kind != ETokenKind::Identifier || Split - 1 == TypeBegin)
		{
			Fail(Property.Line, "UPROPERTY must be followed by a member variable declaration");
		}
		Property.Name = Tokens[Split - 1].Text;
		FParsedType Parsed = ParseType(Tokens, TypeBegin, Split - 1);
		if (Parsed.bReference)
		{
			Fail(Property.Line, "reference members cannot be UPROPERTY");
		}
		Property.Type = Parsed.Node;
		if (Split < End && Tokens[Split].Is(":"))
		{
			// The width is compared as text, so a named constant is refused even if its value is
			// 1.
			if (Split + 1 >= End || Tokens[Split + 1].Text != "1")
			{
				Fail(Property.Line, "only one-bit bit-fields can be reflected");
			}
			const std::string& Base = Property.Type.CppText;
			if (Base != "uint8" && Base != "uint16" && Base != "uint32" && Base != "bool")
			{
				Fail(Property.Line, "bit-field '" + Property.Name + "' must be uint8, uint16, uint32 or bool");
			}
			Property.bBitfield = true;
		}
		else if (Split < End && Tokens[Split].Is("["))
		{
			const size_t Close = MatchClose(Split);
			// The dimension stays source text, since it may be a constant or an expression that
			// this parser can't evaluate. For "int32 Slots[4]" it is "4".
			Property.ArrayDim = JoinTokens(Tokens, Split + 1, Close);
		}
		if (Decl.Kind == FClassDecl::EKind::Struct && (Property.Specifiers.Has("Replicated") || Property.Specifiers.Has("ReplicatedUsing")))
		{
			Fail(Property.Line, "struct members cannot be replicated on their own; replicate the struct property");
		}
		Decl.Properties.push_back(Property);
		Pos = End + 1;
	}

	std::vector<FParamDecl> ParseParams(size_t Open, size_t Close) const
	{
		std::vector<FParamDecl> Params;
		// Both "()" and the C-style "(void)" mean no parameters.
		if (Close == Open + 1 || (Close == Open + 2 && Tokens[Open + 1].Is("void")))
		{
			return Params;
		}
		size_t Begin = Open + 1;
		int Depth = 0;
		// The loop includes Close on purpose: the closing parenthesis acts as the separator after
		// the last parameter. The Index < Close tests keep it from being counted as a bracket.
		// "(int32 A, TMap<FName, int32> B)" gives two parameters, because the second comma lies at
		// depth 1.
		for (size_t Index = Open + 1; Index <= Close; ++Index)
		{
			const FToken& Token = Tokens[Index];
			if (Index < Close && (Token.Is("(") || Token.Is("<") || Token.Is("{") || Token.Is("[")))
			{
				++Depth;
			}
			else if (Index < Close && (Token.Is(")") || Token.Is(">") || Token.Is("}") || Token.Is("]")))
			{
				--Depth;
			}
			else if (Index == Close || (Token.Is(",") && Depth == 0))
			{
				Params.push_back(ParseParam(Begin, Index));
				Begin = Index + 1;
			}
		}
		return Params;
	}

	FParamDecl ParseParam(size_t Begin, size_t End) const
	{
		FParamDecl Param;
		// UPARAM(ref, DisplayName=...) only changes how editors show the parameter.
		if (Begin < End && Tokens[Begin].Is("UPARAM"))
		{
			if (Begin + 1 >= End || !Tokens[Begin + 1].Is("("))
			{
				Fail(Tokens[Begin].Line, "UPARAM must be followed by '('");
			}
			// The annotation is dropped from the range, not stored, so the type parser doesn't see
			// it.
			Begin = MatchClose(Begin + 1) + 1;
		}
		size_t DeclEnd = End;
		int Depth = 0;
		for (size_t Index = Begin; Index < End; ++Index)
		{
			Depth += Tokens[Index].Is("<") || Tokens[Index].Is("(") ? 1 : Tokens[Index].Is(">") || Tokens[Index].Is(")") ? -1 : 0;
			// Cuts at the first top-level "=". In "int32 Count = 3" DeclEnd lands on the "=",
			// Default becomes "3", the name is Count and the type is int32.
			if (Depth == 0 && Tokens[Index].Is("="))
			{
				DeclEnd = Index;
				Param.Default = JoinTokens(Tokens, Index + 1, End);
				break;
			}
		}
		// A range with fewer than two tokens can't hold a type and a name. The "::" test catches
		// an unnamed parameter of a qualified type: in "NS::EMode" the last word is part of the
		// type and must not be taken for a name.
		if (DeclEnd - Begin < 2 || Tokens[DeclEnd - 1].Kind != ETokenKind::Identifier || Tokens[DeclEnd - 2].Is("::"))
		{
			Fail(Tokens[Begin].Line, "every parameter of a UFUNCTION needs a name");
		}
		Param.Name = Tokens[DeclEnd - 1].Text;
		FParsedType Parsed = ParseType(Tokens, Begin, DeclEnd - 1);
		Param.Type = Parsed.Node;
		Param.bConst = Parsed.bConst;
		Param.bReference = Parsed.bReference;
		return Param;
	}

	// Finds the parameter list first and works outwards: the name stands just before it, the
	// return type before the name and the qualifiers after the closing parenthesis.
	void ParseFunction(FClassDecl& Decl, const std::string& Access)
	{
		FFunctionDecl Function;
		Function.Specifiers = ParseSpecifiers(&FunctionSpecifiers, "UFUNCTION");
		Function.Access = Access;
		Function.Line = Function.Specifiers.Line;
		Function.Condition = Current().Condition;
		const size_t End = DeclarationEnd(Pos, true);
		size_t Open = Pos;
		int AngleDepth = 0;
		// Parentheses within angle brackets are part of the return type, so for
		// "TFunction<void(int32)> GetCallback()" the search goes on to the one after GetCallback.
		while (Open < End && !(Tokens[Open].Is("(") && AngleDepth == 0))
		{
			AngleDepth += Tokens[Open].Is("<") ? 1 : Tokens[Open].Is(">") ? -1 : 0;
			++Open;
		}
		if (Open >= End || Open == Pos || Tokens[Open - 1].Kind != ETokenKind::Identifier)
		{
			Fail(Function.Line, "UFUNCTION must be followed by a member function declaration");
		}
		Function.Name = Tokens[Open - 1].Text;
		size_t TypeBegin = Pos;
		for (; TypeBegin < Open - 1; ++TypeBegin)
		{
			const FToken& Word = Tokens[TypeBegin];
			const bool bExportMacro = Word.Text.size() > 4 && Word.Text.compare(Word.Text.size() - 4, 4, "_API") == 0;
			if (Word.Is("virtual"))
			{
				Function.bVirtual = true;
			}
			else if (Word.Is("static"))
			{
				Function.bStatic = true;
			}
			else if (Word.Is("["))
			{
				TypeBegin = MatchClose(MatchClose(TypeBegin));
			}
			else if (!(Word.Is("inline") || Word.Is("FORCEINLINE") || Word.Is("explicit") || Word.Is("constexpr") || bExportMacro))
			{
				break;
			}
		}
		// Nothing is left between the leading keywords and the name, as with a constructor, which
		// can't be a UFUNCTION.
		if (TypeBegin >= Open - 1)
		{
			Fail(Function.Line, "UFUNCTION " + Function.Name + " needs a return type");
		}
		// Only a lone "void" means no return value. "void*" is two tokens and goes to ParseType
		// like any other type.
		if (!(Open - 1 - TypeBegin == 1 && Tokens[TypeBegin].Is("void")))
		{
			FParsedType Return = ParseType(Tokens, TypeBegin, Open - 1);
			Function.bHasReturn = true;
			Function.Return = Return.Node;
		}
		const size_t Close = MatchClose(Open);
		Function.Params = ParseParams(Open, Close);
		// Starts after the parameter list and stops at the ";" or the body's "{", so a const in a
		// parameter, in the return type or inside an inline body doesn't mark the function const.
		for (size_t Index = Close + 1; Index < End; ++Index)
		{
			if (Tokens[Index].Is("const"))
			{
				Function.bConst = true;
			}
		}
		Decl.Functions.push_back(Function);
		Pos = Tokens[End].Is("{") ? MatchClose(End) + 1 : End + 1;
		// An inline body may be followed by an optional ";", which is consumed with it.
		if (Pos < Tokens.size() && Current().Is(";"))
		{
			++Pos;
		}
	}

	// Tests the prefix only. A misspelled ending such as _TwoParam is therefore still routed to
	// ParseDelegate and reported there as an unknown macro, not skipped as ordinary code.
	static bool IsDynamicDelegateMacro(const std::string& Word)
	{
		return Word.rfind("DECLARE_DYNAMIC_DELEGATE", 0) == 0 || Word.rfind("DECLARE_DYNAMIC_MULTICAST_DELEGATE", 0) == 0;
	}

	// The position in the table is the parameter count: "" gives 0, "_TwoParams" gives 2. Anything
	// not listed gives -1, which makes nine parameters the limit.
	static int ParamCountOfSuffix(const std::string& Suffix)
	{
		static const char* Names[] = {"", "_OneParam", "_TwoParams", "_ThreeParams", "_FourParams", "_FiveParams", "_SixParams",
			"_SevenParams", "_EightParams", "_NineParams"};
		for (int Count = 0; Count < 10; ++Count)
		{
			if (Suffix == Names[Count])
			{
				return Count;
			}
		}
		return -1;
	}

	// Owner is the enclosing reflected type, or empty when called from Run. Pos ends after the
	// ")"; the usual ";" is left for the caller's loop to step over.
	void ParseDelegate(const std::string& Owner)
	{
		const FToken& MacroToken = Current();
		const std::string Macro = MacroToken.Text;
		FDelegateDecl Delegate;
		Delegate.Line = MacroToken.Line;
		Delegate.Condition = MacroToken.Condition;
		Delegate.OwnerClass = Owner;
		Delegate.bMulticast = Macro.rfind("DECLARE_DYNAMIC_MULTICAST_DELEGATE", 0) == 0;
		// 34 and 24 are the lengths of the two macro prefixes, so what remains is the ending:
		// DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam leaves "_RetVal_OneParam", and cutting the 7
		// characters of "_RetVal" leaves "_OneParam".
		std::string Suffix = Macro.substr(Delegate.bMulticast ? 34 : 24);
		if (Suffix.rfind("_RetVal", 0) == 0)
		{
			if (Delegate.bMulticast)
			{
				Fail(Delegate.Line, "multicast delegates cannot return a value");
			}
			Delegate.bHasReturn = true;
			Suffix = Suffix.substr(7);
		}
		const int ParamCount = ParamCountOfSuffix(Suffix);
		if (ParamCount < 0)
		{
			Fail(Delegate.Line, "unknown delegate macro " + Macro);
		}
		++Pos;
		if (!Current().Is("("))
		{
			Fail(Delegate.Line, Macro + " must be followed by '('");
		}
		const size_t Close = MatchClose(Pos);
		// Each argument is a half-open range of token indices. As in ParseParams, the closing
		// parenthesis ends the last one, so an empty pair of parentheses yields one empty range,
		// which the name check below rejects.
		std::vector<std::pair<size_t, size_t>> Args;
		size_t Begin = Pos + 1;
		int Depth = 0;
		for (size_t Index = Pos + 1; Index <= Close; ++Index)
		{
			if (Index < Close && (Tokens[Index].Is("(") || Tokens[Index].Is("<")))
			{
				++Depth;
			}
			else if (Index < Close && (Tokens[Index].Is(")") || Tokens[Index].Is(">")))
			{
				--Depth;
			}
			else if (Index == Close || (Depth == 0 && Tokens[Index].Is(",")))
			{
				Args.emplace_back(Begin, Index);
				Begin = Index + 1;
			}
		}
		// One name, a type and a name for each parameter, plus the return type if there is one.
		// _TwoParams takes 1 + 2 * 2 = 5 arguments and _RetVal_OneParam takes 1 + 2 + 1 = 4. The
		// indexing below depends on this count being exact.
		const size_t Expected = static_cast<size_t>(1 + 2 * ParamCount + (Delegate.bHasReturn ? 1 : 0));
		if (Args.size() != Expected)
		{
			Fail(Delegate.Line, Macro + " takes " + std::to_string(Expected) + " arguments, found " + std::to_string(Args.size()));
		}
		size_t Next = 0;
		if (Delegate.bHasReturn)
		{
			Delegate.Return = ParseType(Tokens, Args[0].first, Args[0].second).Node;
			Next = 1;
		}
		if (Args[Next].second - Args[Next].first != 1 || Tokens[Args[Next].first].Kind != ETokenKind::Identifier)
		{
			Fail(Delegate.Line, "the first argument of " + Macro + " is the delegate's type name");
		}
		Delegate.Name = Tokens[Args[Next].first].Text;
		for (int Index = 0; Index < ParamCount; ++Index)
		{
			// Types and names alternate after the delegate's name. With a return type Next is 1,
			// so the first parameter has its type in Args[2] and its name in Args[3].
			const auto TypeRange = Args[Next + 1 + 2 * Index];
			const auto NameRange = Args[Next + 2 + 2 * Index];
			FParamDecl Param;
			FParsedType Parsed = ParseType(Tokens, TypeRange.first, TypeRange.second);
			Param.Type = Parsed.Node;
			Param.bConst = Parsed.bConst;
			Param.bReference = Parsed.bReference;
			if (NameRange.second - NameRange.first != 1 || Tokens[NameRange.first].Kind != ETokenKind::Identifier)
			{
				Fail(Delegate.Line, "delegate parameter " + std::to_string(Index + 1) + " needs a name");
			}
			Param.Name = Tokens[NameRange.first].Text;
			Delegate.Params.push_back(Param);
		}
		Model.Delegates.push_back(Delegate);
		Pos = Close + 1;
	}

	// Accepts "enum EName", "enum class EName" and the older "namespace EName { enum Type { ... };
	// }". In the last form the model takes the namespace's name, as the enum itself is always
	// called Type.
	void ParseEnum()
	{
		const int MarkerLine = Current().Line;
		++Pos;
		FEnumDecl Enum;
		Enum.Specifiers = ParseSpecifiers(&EnumSpecifiers, "UENUM");
		Enum.Line = MarkerLine;
		Enum.Condition = Current().Condition;
		if (Current().Is("namespace"))
		{
			++Pos;
			Enum.Name = ExpectIdentifier("the enum namespace name");
			Enum.bNamespaced = true;
			Expect("{");
			Expect("enum");
			if (ExpectIdentifier("'Type'") != "Type")
			{
				Fail(MarkerLine, "a namespaced UENUM declares 'enum Type'");
			}
		}
		else
		{
			Expect("enum");
			if (Current().Is("class") || Current().Is("struct"))
			{
				Enum.bEnumClass = true;
				++Pos;
			}
			Enum.Name = ExpectIdentifier("the enum name");
		}
		if (Current().Is(":"))
		{
			++Pos;
			const size_t Begin = Pos;
			while (!Current().Is("{") && !AtEnd())
			{
				++Pos;
			}
			Enum.Underlying = JoinTokens(Tokens, Begin, Pos);
		}
		if (!Current().Is("{"))
		{
			Fail(MarkerLine, "UENUM must be followed by an enum definition");
		}
		const size_t Close = MatchClose(Pos);
		++Pos;
		while (Pos < Close)
		{
			if (Current().Is(","))
			{
				++Pos;
				continue;
			}
			FEnumEntry Entry;
			Entry.Name = ExpectIdentifier("an enumerator");
			if (Current().Is("="))
			{
				++Pos;
				const size_t Begin = Pos;
				int Depth = 0;
				// UMETA follows the value with no comma between, so it has to end the expression
				// too. In "Fire = (1 << 2) UMETA(Hidden)" the value stops before UMETA. It is kept
				// as text, and an enumerator without "=" has an empty Value, not a computed
				// number.
				while (Pos < Close && !(Depth == 0 && (Current().Is(",") || Current().Is("UMETA"))))
				{
					Depth += Current().Is("(") ? 1 : Current().Is(")") ? -1 : 0;
					++Pos;
				}
				Entry.Value = JoinTokens(Tokens, Begin, Pos);
			}
			if (Current().Is("UMETA"))
			{
				++Pos;
				// Enumerator metadata has no fixed set of keys, hence the null table. Direct keys
				// and those of a nested meta=(...) end up in one list, direct ones first.
				FSpecifierList Meta = ParseSpecifiers(nullptr, "UMETA");
				Entry.Meta = Meta.Items;
				Entry.Meta.insert(Entry.Meta.end(), Meta.Meta.begin(), Meta.Meta.end());
			}
			if (!Current().Is(",") && Pos < Close)
			{
				Fail(Current().Line, "expected ',' after enumerator " + Entry.Name);
			}
			Enum.Entries.push_back(Entry);
		}
		Pos = Close + 1;
		// A namespaced enum has a second closing brace. Expecting ";" and "}" here also means that
		// the namespace can hold nothing after the enum.
		if (Enum.bNamespaced)
		{
			Expect(";");
			Expect("}");
		}
		if (Enum.Entries.empty())
		{
			Fail(MarkerLine, "UENUM " + Enum.Name + " has no enumerators");
		}
		Model.Enums.push_back(Enum);
	}

	const FTokenStream& Stream;
	const std::vector<FToken>& Tokens;
	// Index of the next unread token. Code that looks ahead by moving it must restore it, as
	// ParseNativeInterface and ParseMetaList do.
	size_t Pos = 0;
	FHeaderModel Model;
};
} // namespace

bool FSpecifierList::Has(const std::string& Key) const
{
	const std::string Wanted = Lower(Key);
	return std::any_of(Items.begin(), Items.end(), [&](const FSpecifier& Item) { return Lower(Item.Key) == Wanted; });
}

// Returns the value of the first item that matches, ignoring case. A missing key and a key without
// a value both give an empty string; Has tells them apart.
std::string FSpecifierList::Get(const std::string& Key) const
{
	const std::string Wanted = Lower(Key);
	for (const FSpecifier& Item : Items)
	{
		if (Lower(Item.Key) == Wanted)
		{
			return Item.Value;
		}
	}
	return std::string();
}

FHeaderModel ParseHeader(const FTokenStream& Stream)
{
	return FParser(Stream).Run();
}
} // namespace HeaderTool
