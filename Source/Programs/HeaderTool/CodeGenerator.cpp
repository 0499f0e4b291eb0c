#include "CodeGenerator.h"

#include "Tokenizer.h"

#include <cctype>
#include <utility>

namespace HeaderTool
{
namespace
{
std::string Sanitize(const std::string& Text)
{
	std::string Result;
	for (char C : Text)
	{
		Result += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
	}
	return Result;
}

// A TEXT("...") literal of arbitrary text.
std::string Literal(const std::string& Text)
{
	std::string Result = "TEXT(\"";
	for (char C : Text)
	{
		if (C == '"' || C == '\\')
		{
			Result += '\\';
		}
		Result += C;
	}
	return Result + "\")";
}

std::string StripTypePrefix(const std::string& Name)
{
	if (Name.size() > 1 && (Name[0] == 'A' || Name[0] == 'U' || Name[0] == 'F' || Name[0] == 'I'))
	{
		return Name.substr(1);
	}
	return Name;
}

std::string JoinFlags(const std::vector<std::string>& Flags, const char* None)
{
	if (Flags.empty())
	{
		return None;
	}
	std::string Result;
	for (const std::string& Flag : Flags)
	{
		Result += (Result.empty() ? "" : " | ") + Flag;
	}
	return Result;
}

std::string Join(const std::vector<std::string>& Items)
{
	std::string Result;
	for (const std::string& Item : Items)
	{
		Result += (Result.empty() ? "" : ", ") + Item;
	}
	return Result;
}

// Declared C++ text of a parameter, as it appears in the function's signature.
std::string ParamSignatureType(const FParamDecl& Param)
{
	return (Param.bConst ? "const " : "") + Param.Type.CppText + (Param.bReference ? "&" : "");
}

bool IsOutParam(const FParamDecl& Param)
{
	return Param.bReference && !Param.bConst;
}

class FGenerator
{
public:
	FGenerator(const FHeaderModel& InModel, const FGeneratorOptions& InOptions) : Model(InModel), Options(InOptions)
	{
		FileId = "FID_" + Sanitize(Options.Module) + "_" + Sanitize(Options.BaseName) + "_h";
		PackagePath = "/Script/" + Options.Package;
	}

	FGeneratedFiles Run()
	{
		CheckGeneratedInclude();
		FGeneratedFiles Files;
		Files.Header = GenerateHeader();
		Files.Source = GenerateSource();
		return Files;
	}

private:
	[[noreturn]] void Fail(int Line, const std::string& Message) const { throw FParseError{Line, Message}; }

	void CheckGeneratedInclude() const
	{
		if (Model.Classes.empty() && Model.Enums.empty() && Model.Delegates.empty())
		{
			return;
		}
		const std::string Wanted = Options.BaseName + ".generated.h";
		if (Model.Includes.empty() || Model.Includes.back().size() < Wanted.size() ||
			Model.Includes.back().compare(Model.Includes.back().size() - Wanted.size(), Wanted.size(), Wanted) != 0)
		{
			const int Line = !Model.Classes.empty() ? Model.Classes.front().Line : !Model.Enums.empty() ? Model.Enums.front().Line : 1;
			Fail(Line, "the last #include of a reflected header must be \"" + Wanted + "\"");
		}
	}

	void OpenCondition(std::string& Out, int Condition) const
	{
		if (Condition != 0 && !Model.Conditions[static_cast<size_t>(Condition)].empty())
		{
			Out += "#if " + Model.Conditions[static_cast<size_t>(Condition)] + "\n";
		}
	}

	void CloseCondition(std::string& Out, int Condition) const
	{
		if (Condition != 0 && !Model.Conditions[static_cast<size_t>(Condition)].empty())
		{
			Out += "#endif\n";
		}
	}

	std::string BodyMacroName(const FClassDecl& Decl) const
	{
		return FileId + "_" + std::to_string(Decl.GeneratedBodyLine) + "_GENERATED_BODY";
	}

	// ---- Functions: flags, validation, the declarations the generated body adds ----

	struct FFunctionInfo
	{
		std::vector<std::string> Flags;
		bool bNet = false;
		bool bValidate = false;
		bool bNativeBody = true;
		bool bCallsImplementation = false;
		bool bGeneratedCaller = false;
	};

	FFunctionInfo AnalyseFunction(const FClassDecl& Decl, const FFunctionDecl& Function) const
	{
		const FSpecifierList& S = Function.Specifiers;
		FFunctionInfo Info;
		const bool bServer = S.Has("Server");
		const bool bClient = S.Has("Client");
		const bool bMulticast = S.Has("NetMulticast");
		const int NetKinds = (bServer ? 1 : 0) + (bClient ? 1 : 0) + (bMulticast ? 1 : 0);
		const bool bImplementable = S.Has("BlueprintImplementableEvent");
		const bool bNativeEvent = S.Has("BlueprintNativeEvent");
		if (NetKinds > 1)
		{
			Fail(Function.Line, Function.Name + ": a function is Server, Client or NetMulticast, not several");
		}
		Info.bNet = NetKinds == 1;
		if (Info.bNet && !S.Has("Reliable") && !S.Has("Unreliable"))
		{
			Fail(Function.Line, "remote function " + Function.Name + " must be declared Reliable or Unreliable");
		}
		if (!Info.bNet && (S.Has("Reliable") || S.Has("Unreliable")))
		{
			Fail(Function.Line, Function.Name + ": Reliable and Unreliable apply only to Server, Client and NetMulticast functions");
		}
		if (S.Has("Reliable") && S.Has("Unreliable"))
		{
			Fail(Function.Line, Function.Name + " cannot be both Reliable and Unreliable");
		}
		if (S.Has("WithValidation") && !Info.bNet)
		{
			Fail(Function.Line, Function.Name + ": WithValidation applies only to remote functions");
		}
		if (bImplementable && bNativeEvent)
		{
			Fail(Function.Line, Function.Name + " cannot be both BlueprintImplementableEvent and BlueprintNativeEvent");
		}
		if (Info.bNet && (bImplementable || bNativeEvent))
		{
			Fail(Function.Line, "remote function " + Function.Name + " cannot also be a Blueprint event");
		}
		if (Info.bNet && Function.bHasReturn)
		{
			Fail(Function.Line, "remote function " + Function.Name + " cannot return a value");
		}
		if (Function.bStatic && (Info.bNet || bImplementable || bNativeEvent))
		{
			Fail(Function.Line, "static function " + Function.Name + " cannot be an event or a remote function");
		}
		if (Decl.Kind == FClassDecl::EKind::NativeInterface)
		{
			Fail(Function.Line, "UFUNCTIONs of interfaces are not supported; declare " + Function.Name + " as a plain virtual function");
		}
		for (const FParamDecl& Param : Function.Params)
		{
			if (Info.bNet && IsOutParam(Param))
			{
				Fail(Function.Line, "remote function " + Function.Name + " cannot have the output parameter " + Param.Name);
			}
		}
		Info.bValidate = S.Has("WithValidation");
		Info.bNativeBody = !bImplementable;
		Info.bCallsImplementation = Info.bNet || bNativeEvent;
		Info.bGeneratedCaller = Info.bNet || bImplementable || bNativeEvent;

		auto Add = [&](const char* Flag) { Info.Flags.push_back(Flag); };
		if (Info.bNativeBody)
		{
			Add("FUNC_Native");
		}
		if (Info.bGeneratedCaller)
		{
			Add("FUNC_Event");
		}
		if (bImplementable || bNativeEvent)
		{
			Add("FUNC_BlueprintEvent");
		}
		if (S.Has("BlueprintCallable") || S.Has("BlueprintPure"))
		{
			Add("FUNC_BlueprintCallable");
		}
		if (S.Has("BlueprintPure"))
		{
			Add("FUNC_BlueprintPure");
		}
		if (S.Has("BlueprintAuthorityOnly"))
		{
			Add("FUNC_BlueprintAuthorityOnly");
		}
		if (S.Has("BlueprintCosmetic"))
		{
			Add("FUNC_BlueprintCosmetic");
		}
		if (S.Has("Exec"))
		{
			Add("FUNC_Exec");
		}
		if (Function.bStatic)
		{
			Add("FUNC_Static");
		}
		if (Function.bConst)
		{
			Add("FUNC_Const");
		}
		if (Info.bNet)
		{
			Add("FUNC_Net");
			Add(bServer ? "FUNC_NetServer" : bClient ? "FUNC_NetClient" : "FUNC_NetMulticast");
			if (S.Has("Reliable"))
			{
				Add("FUNC_NetReliable");
			}
			if (Info.bValidate)
			{
				Add("FUNC_NetValidate");
			}
		}
		bool bHasOut = false;
		bool bHasDefaults = false;
		for (const FParamDecl& Param : Function.Params)
		{
			bHasOut |= IsOutParam(Param);
			bHasDefaults |= !Param.Default.empty();
		}
		if (bHasOut)
		{
			Add("FUNC_HasOutParms");
		}
		if (bHasDefaults)
		{
			Add("FUNC_HasDefaults");
		}
		Add(Function.Access == "public" ? "FUNC_Public" : Function.Access == "protected" ? "FUNC_Protected" : "FUNC_Private");
		return Info;
	}

	std::string SignatureParams(const std::vector<FParamDecl>& Params) const
	{
		std::string Result;
		for (const FParamDecl& Param : Params)
		{
			Result += (Result.empty() ? "" : ", ") + ParamSignatureType(Param) + " " + Param.Name;
		}
		return Result;
	}

	std::string ReturnType(const FFunctionDecl& Function) const { return Function.bHasReturn ? Function.Return.CppText : "void"; }

	// Declarations the author may leave out: _Implementation of events and RPCs and _Validate of validated RPCs.
	std::vector<std::pair<int, std::string>> ImplicitDeclarations(const FClassDecl& Decl) const
	{
		std::vector<std::pair<int, std::string>> Result;
		for (const FFunctionDecl& Function : Decl.Functions)
		{
			const FFunctionInfo Info = AnalyseFunction(Decl, Function);
			const std::string Const = Function.bConst ? " const" : "";
			if (Info.bCallsImplementation && !Decl.Identifiers.count(Function.Name + "_Implementation"))
			{
				Result.emplace_back(Function.Condition, "virtual " + ReturnType(Function) + " " + Function.Name + "_Implementation(" +
															SignatureParams(Function.Params) + ")" + Const + ";");
			}
			if (Info.bValidate && !Decl.Identifiers.count(Function.Name + "_Validate"))
			{
				Result.emplace_back(Function.Condition, "virtual bool " + Function.Name + "_Validate(" + SignatureParams(Function.Params) + ")" + Const + ";");
			}
		}
		return Result;
	}

	// ---- The generated header ----

	std::string GenerateHeader() const
	{
		std::string Out;
		Out += "// Generated by HeaderTool from " + Options.BaseName + ".h. Do not edit.\n";
		Out += "#pragma once\n\n#include \"CoreUObject/ObjectMacros.h\"\n\n";
		Out += "#undef CURRENT_FILE_ID\n#define CURRENT_FILE_ID " + FileId + "\n\n";

		for (const FEnumDecl& Enum : Model.Enums)
		{
			if (Enum.bEnumClass && !Enum.Underlying.empty())
			{
				Out += "enum class " + Enum.Name + " : " + Enum.Underlying + ";\n";
			}
			else if (!Enum.bNamespaced && !Enum.Underlying.empty())
			{
				Out += "enum " + Enum.Name + " : " + Enum.Underlying + ";\n";
			}
			const std::string EnumType = Enum.bNamespaced ? Enum.Name + "::Type" : Enum.Name;
			if (!Enum.bNamespaced && (Enum.bEnumClass || !Enum.Underlying.empty()))
			{
				Out += "template <>\nUEnum* StaticEnum<" + EnumType + ">();\n\n";
			}
		}
		for (const FClassDecl& Decl : Model.Classes)
		{
			if (Decl.Kind == FClassDecl::EKind::Struct)
			{
				// A NoExport mirror names a type declared elsewhere (possibly as an alias): no forward declaration.
				if (Decl.GeneratedBodyLine != 0)
				{
					Out += "struct " + Decl.Name + ";\n";
				}
				Out += "template <>\nUScriptStruct* StaticStruct<" + Decl.Name + ">();\n\n";
			}
			if (Decl.GeneratedBodyLine == 0)
			{
				continue;
			}
			Out += GenerateBodyMacro(Decl);
		}
		return Out;
	}

	std::string GenerateBodyMacro(const FClassDecl& Decl) const
	{
		std::string Out;
		const std::string Macro = BodyMacroName(Decl);
		std::vector<std::string> BodyLines;
		if (Decl.Kind == FClassDecl::EKind::Struct)
		{
			BodyLines.push_back("friend struct Z_Statics_" + Decl.Name + ";");
			BodyLines.push_back("public:");
			BodyLines.push_back("static UScriptStruct* StaticStruct();");
			if (!Decl.Super.empty())
			{
				BodyLines.push_back("using Super = " + Decl.Super + ";");
			}
		}
		else if (Decl.Kind == FClassDecl::EKind::NativeInterface)
		{
			BodyLines.push_back("public:");
			BodyLines.push_back("using UClassType = U" + Decl.Name.substr(1) + ";");
			BodyLines.push_back("using ThisClass = " + Decl.Name + ";");
		}
		else
		{
			if (Decl.Super.empty())
			{
				Fail(Decl.Line, Decl.Name + " must derive from an object class");
			}
			BodyLines.push_back("public:");
			BodyLines.push_back("DECLARE_OSTREL_CLASS(" + Decl.Name + ", " + Decl.Super + ")");
			if (Decl.GeneratedBodyKind == "GENERATED_UCLASS_BODY" || Decl.GeneratedBodyKind == "GENERATED_UINTERFACE_BODY")
			{
				BodyLines.push_back(Decl.Name + "(const FObjectInitializer& ObjectInitializer);");
			}
			int ConditionalIndex = 0;
			for (const auto& [Condition, Declaration] : ImplicitDeclarations(Decl))
			{
				if (Condition == 0 || Model.Conditions[static_cast<size_t>(Condition)].empty())
				{
					BodyLines.push_back(Declaration);
					continue;
				}
				const std::string Part = Macro + "_PART_" + std::to_string(ConditionalIndex++);
				Out += "#if " + Model.Conditions[static_cast<size_t>(Condition)] + "\n#define " + Part + " " + Declaration + "\n#else\n#define " +
					   Part + "\n#endif\n";
				BodyLines.push_back(Part);
			}
		}
		const bool bEndsPublic = Decl.Kind == FClassDecl::EKind::Struct || Decl.Kind == FClassDecl::EKind::NativeInterface ||
								 Decl.GeneratedBodyKind == "GENERATED_UCLASS_BODY" || Decl.GeneratedBodyKind == "GENERATED_UINTERFACE_BODY";
		BodyLines.push_back(bEndsPublic ? "public:" : "private:");
		Out += "#define " + Macro;
		for (const std::string& Line : BodyLines)
		{
			Out += " \\\n\t" + Line;
		}
		Out += "\n\n";
		return Out;
	}

	// ---- The generated source ----

	// What one type's tables add: members of its statics struct (declarations, thunks, accessors) and the
	// definitions that follow the struct. Both sit under the condition of what they describe.
	struct FTables
	{
		explicit FTables(std::string InStatics, int InNextInner = 0) : Statics(std::move(InStatics)), NextInner(InNextInner) {}

		std::string Statics;
		std::string Members;
		std::string Definitions;
		int NextInner = 0;
	};

	std::string Conditional(int Condition, const std::string& Text) const
	{
		if (Text.empty())
		{
			return Text;
		}
		std::string Out;
		OpenCondition(Out, Condition);
		Out += Text;
		CloseCondition(Out, Condition);
		return Out;
	}

	// A table of rows, closed by the empty row that ends every table.
	void AddTable(FTables& Tables, const std::string& RowType, const std::string& Name, const std::string& Rows) const
	{
		Tables.Members += "\tstatic const " + RowType + " " + Name + "[];\n";
		Tables.Definitions += "constinit const " + RowType + " " + Tables.Statics + "::" + Name + "[] = {\n" + Rows + "\t{},\n};\n";
	}

	std::string GenerateSource() const
	{
		std::string Out;
		Out += "// Generated by HeaderTool from " + Options.BaseName + ".h. Do not edit.\n";
		Out += "#include \"" + Options.IncludePath + "\"\n\n";
		Out += "#include \"CoreUObject/GeneratedCodeHelpers.h\"\n\nusing namespace OstrelReflection;\n\n";
		std::string Types;
		auto AddType = [&](int Condition, const std::string& Desc) { Types += Conditional(Condition, "\t" + Desc + ",\n"); };
		for (const FEnumDecl& Enum : Model.Enums)
		{
			Out += GenerateEnum(Enum);
			AddType(Enum.Condition, "Z_Enum_" + Enum.Name);
		}
		for (const FDelegateDecl& Delegate : Model.Delegates)
		{
			Out += GenerateDelegate(Delegate);
			AddType(Delegate.Condition, DelegateStatics(Delegate) + "::Delegate");
		}
		for (const FClassDecl& Decl : Model.Classes)
		{
			if (Decl.Kind == FClassDecl::EKind::Struct)
			{
				Out += GenerateStruct(Decl);
				AddType(Decl.Condition, "Z_Statics_" + Decl.Name + "::Struct");
			}
			else if (Decl.Kind != FClassDecl::EKind::NativeInterface)
			{
				Out += GenerateClass(Decl);
				AddType(Decl.Condition, "Z_Statics_" + Decl.Name + "::Class");
			}
		}
		if (!Types.empty())
		{
			Out += "constinit const FCompiledInType Z_CompiledInTypes[] = {\n" + Types + "\t{},\n};\n";
			Out += "const FCompiledInRegistration Z_CompiledInRegistration(Z_CompiledInTypes);\n";
		}
		return Out;
	}

	static std::string MetaRow(const std::string& Field, const std::string& Key, const std::string& Value)
	{
		return "\t{" + (Field.empty() ? std::string("nullptr") : Literal(Field)) + ", " + Literal(Key) + ", " + Literal(Value) + "},\n";
	}

	// The metadata rows of a type or of one of its fields; a property's category has its own member in its row.
	std::string MetaRows(const std::string& Field, const FSpecifierList& Specifiers, bool bWithCategory) const
	{
		std::string Out;
		const std::string Category = Specifiers.Get("Category");
		if (bWithCategory && !Category.empty())
		{
			Out += MetaRow(Field, "Category", Category);
		}
		for (const FSpecifier& Item : Specifiers.Meta)
		{
			Out += MetaRow(Field, Item.Key, Item.Value);
		}
		return Out;
	}

	std::string GenerateEnum(const FEnumDecl& Enum) const
	{
		const std::string Id = "Z_Enum_" + Enum.Name;
		const std::string EnumType = Enum.bNamespaced ? Enum.Name + "::Type" : Enum.Name;
		const std::string Form = Enum.bEnumClass ? "EEnumCppForm::EnumClass" : Enum.bNamespaced ? "EEnumCppForm::Namespaced" : "EEnumCppForm::Regular";
		std::string Entries;
		std::string Meta = MetaRows("", Enum.Specifiers, false);
		for (const FEnumEntry& Entry : Enum.Entries)
		{
			const std::string QualifiedName = Enum.bEnumClass || Enum.bNamespaced ? Enum.Name + "::" + Entry.Name : Entry.Name;
			Entries += "\t{" + Literal(QualifiedName) + ", static_cast<int64>(" + Enum.Name + "::" + Entry.Name + ")},\n";
			for (const FSpecifier& Item : Entry.Meta)
			{
				Meta += MetaRow(QualifiedName, Item.Key, Item.Value);
			}
		}
		std::string Out = "static UEnum* " + Id + "_Instance = nullptr;\n";
		Out += "constinit const FEnumEntryDesc " + Id + "_Entries[] = {\n" + Entries + "\t{},\n};\n";
		if (!Meta.empty())
		{
			Out += "constinit const FMetaDesc " + Id + "_Meta[] = {\n" + Meta + "\t{},\n};\n";
		}
		Out += "constinit const FEnumDesc " + Id + "{.Package = " + Literal(PackagePath) + ", .Name = " + Literal(Enum.Name) + ", .Form = " + Form +
			   (Enum.Specifiers.Has("Flags") ? ", .bFlags = true" : "") + ", .Entries = " + Id + "_Entries" + (Meta.empty() ? "" : ", .Meta = " + Id + "_Meta") +
			   ", .Instance = &" + Id + "_Instance};\n";
		Out += "template <>\nUEnum* StaticEnum<" + EnumType + ">() { return OstrelReflection::ConstructEnum(" + Id + "); }\n";
		return Conditional(Enum.Condition, Out) + "\n";
	}
	std::vector<std::string> PropertyFlags(const FPropertyDecl& Property) const
	{
		const FSpecifierList& S = Property.Specifiers;
		std::vector<std::string> Flags;
		auto Add = [&](const char* Flag) { Flags.push_back(Flag); };
		auto Map = [&](const char* Specifier, std::initializer_list<const char*> Result) {
			if (S.Has(Specifier))
			{
				for (const char* Flag : Result)
				{
					Add(Flag);
				}
			}
		};
		Map("EditAnywhere", {"CPF_Edit"});
		Map("EditInstanceOnly", {"CPF_Edit", "CPF_DisableEditOnTemplate"});
		Map("EditDefaultsOnly", {"CPF_Edit", "CPF_DisableEditOnInstance"});
		Map("VisibleAnywhere", {"CPF_Edit", "CPF_EditConst"});
		Map("VisibleInstanceOnly", {"CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnTemplate"});
		Map("VisibleDefaultsOnly", {"CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnInstance"});
		Map("BlueprintReadWrite", {"CPF_BlueprintVisible"});
		Map("BlueprintReadOnly", {"CPF_BlueprintVisible", "CPF_BlueprintReadOnly"});
		Map("BlueprintAssignable", {"CPF_BlueprintAssignable"});
		Map("BlueprintCallable", {"CPF_BlueprintCallable"});
		Map("BlueprintAuthorityOnly", {"CPF_BlueprintAuthorityOnly"});
		Map("Config", {"CPF_Config"});
		Map("GlobalConfig", {"CPF_Config", "CPF_GlobalConfig"});
		Map("Transient", {"CPF_Transient"});
		Map("DuplicateTransient", {"CPF_DuplicateTransient"});
		Map("NonPIEDuplicateTransient", {"CPF_NonPIEDuplicateTransient"});
		Map("TextExportTransient", {"CPF_TextExportTransient"});
		Map("SaveGame", {"CPF_SaveGame"});
		Map("Replicated", {"CPF_Net"});
		Map("ReplicatedUsing", {"CPF_Net", "CPF_RepNotify"});
		Map("NotReplicated", {"CPF_RepSkip"});
		Map("Instanced", {"CPF_InstancedReference", "CPF_ExportObject"});
		Map("Export", {"CPF_ExportObject"});
		Map("NoClear", {"CPF_NoClear"});
		Map("EditFixedSize", {"CPF_EditFixedSize"});
		Map("AdvancedDisplay", {"CPF_AdvancedDisplay"});
		Map("SimpleDisplay", {"CPF_SimpleDisplay"});
		Map("Interp", {"CPF_Edit", "CPF_BlueprintVisible", "CPF_Interp"});
		Map("NonTransactional", {"CPF_NonTransactional"});
		Map("AssetRegistrySearchable", {"CPF_AssetRegistrySearchable"});
		Map("SkipSerialization", {"CPF_SkipSerialization"});
		Add(Property.Access == "public"		 ? "CPF_NativeAccessSpecifierPublic"
			: Property.Access == "protected" ? "CPF_NativeAccessSpecifierProtected"
											 : "CPF_NativeAccessSpecifierPrivate");
		return Flags;
	}


	static const char* BuilderOf(FTypeNode::EKind Kind)
	{
		switch (Kind)
		{
		case FTypeNode::EKind::Object:
			return "BuildObject";
		case FTypeNode::EKind::WeakObject:
			return "BuildWeakObject";
		case FTypeNode::EKind::SoftObject:
			return "BuildSoftObject";
		case FTypeNode::EKind::SoftClass:
			return "BuildSoftClass";
		case FTypeNode::EKind::Class:
			return "BuildClass";
		case FTypeNode::EKind::Interface:
			return "BuildInterface";
		case FTypeNode::EKind::Array:
			return "BuildArray";
		case FTypeNode::EKind::Set:
			return "BuildSet";
		case FTypeNode::EKind::Map:
			return "BuildMap";
		case FTypeNode::EKind::Value:
			break;
		}
		return "BuildValue";
	}

	// The FTypeDesc of one declared type, TypeExpr naming the C++ type. The rows of a container's inner types
	// become members of the tables.
	std::string TypeRow(const FTypeNode& Node, const std::string& TypeExpr, FTables& Tables) const
	{
		const std::string Head = std::string("{&") + BuilderOf(Node.Kind) + "<" + TypeExpr + ">, " + Literal(Node.CppText);
		switch (Node.Kind)
		{
		case FTypeNode::EKind::Value:
			return Head + "}";
		case FTypeNode::EKind::Array:
			return Head + ", nullptr, &" + InnerRow(Node.Children[0], "TArrayElementT<" + TypeExpr + ">", Tables) + "}";
		case FTypeNode::EKind::Set:
			return Head + ", nullptr, &" + InnerRow(Node.Children[0], "TSetElementT<" + TypeExpr + ">", Tables) + "}";
		case FTypeNode::EKind::Map:
		{
			const std::string Key = InnerRow(Node.Children[0], "TMapKeyT<" + TypeExpr + ">", Tables);
			return Head + ", nullptr, &" + Key + ", &" + InnerRow(Node.Children[1], "TMapValueT<" + TypeExpr + ">", Tables) + "}";
		}
		default:
			return Head + ", " + Literal(Node.ClassName) + "}";
		}
	}

	std::string InnerRow(const FTypeNode& Node, const std::string& TypeExpr, FTables& Tables) const
	{
		const std::string Row = TypeRow(Node, TypeExpr, Tables);
		const std::string Name = "Inner" + std::to_string(Tables.NextInner++);
		Tables.Members += "\tstatic const FTypeDesc " + Name + ";\n";
		Tables.Definitions += "constinit const FTypeDesc " + Tables.Statics + "::" + Name + " = " + Row + ";\n";
		return Name;
	}

	// Name, offset, flags, array size, type, category, RepNotify, bitfield accessors; trailing defaults left out.
	static std::string PropertyRow(const std::string& Name, const std::string& Offset, const std::string& Flags, const std::string& ArrayDim,
		const std::string& Type, std::vector<std::string> Tail)
	{
		while (!Tail.empty() && Tail.back() == "nullptr")
		{
			Tail.pop_back();
		}
		std::string Row = "\t{" + Literal(Name) + ", " + Offset + ", " + Flags + ", " + ArrayDim + ", " + Type;
		for (const std::string& Item : Tail)
		{
			Row += ", " + Item;
		}
		return Row + "},\n";
	}

	// One property row of a class or struct; a bitfield's accessors become members of the tables.
	std::string GenerateProperty(const std::string& Owner, const FPropertyDecl& Property, FTables& Tables) const
	{
		const std::string Flags = JoinFlags(PropertyFlags(Property), "CPF_None");
		const std::string ArrayDim = Property.ArrayDim.empty() ? "1" : "static_cast<int32>(" + Property.ArrayDim + ")";
		const std::string Category = Property.Specifiers.Get("Category");
		const std::string RepNotify = Property.Specifiers.Get("ReplicatedUsing");
		const std::string CategoryText = Category.empty() ? "nullptr" : Literal(Category);
		const std::string RepNotifyText = RepNotify.empty() ? "nullptr" : Literal(RepNotify);
		if (Property.bBitfield)
		{
			Tables.Members += "\tstatic bool Get_" + Property.Name + "(const void* Container) { return static_cast<const " + Owner + "*>(Container)->" +
							  Property.Name + " != 0; }\n";
			Tables.Members += "\tstatic void Set_" + Property.Name + "(void* Container, bool bValue) { static_cast<" + Owner + "*>(Container)->" +
							  Property.Name + " = bValue ? 1 : 0; }\n";
			return PropertyRow(Property.Name, "0", Flags, ArrayDim, "{nullptr, TEXT(\"bool\")}",
				{CategoryText, RepNotifyText, "&Get_" + Property.Name, "&Set_" + Property.Name});
		}
		std::string TypeExpr = "decltype(" + Owner + "::" + Property.Name + ")";
		if (!Property.ArrayDim.empty())
		{
			TypeExpr = "std::remove_all_extents_t<" + TypeExpr + ">";
		}
		const std::string Type = TypeRow(Property.Type, TypeExpr, Tables);
		return PropertyRow(Property.Name, "offsetof(" + Owner + ", " + Property.Name + ")", Flags, ArrayDim, Type, {CategoryText, RepNotifyText});
	}

	// The property rows of a class or struct with their metadata rows; each property under its own condition.
	bool AddPropertyTables(const FClassDecl& Decl, FTables& Tables, std::string& Meta) const
	{
		std::string Rows;
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			FTables Own(Tables.Statics, Tables.NextInner);
			const std::string Row = GenerateProperty(Decl.Name, Property, Own);
			Tables.NextInner = Own.NextInner;
			Tables.Members += Conditional(Property.Condition, Own.Members);
			Tables.Definitions += Conditional(Property.Condition, Own.Definitions);
			Rows += Conditional(Property.Condition, Row);
			Meta += Conditional(Property.Condition, MetaRows(Property.Name, Property.Specifiers, false));
		}
		if (Rows.empty())
		{
			return false;
		}
		AddTable(Tables, "FPropertyDesc", "Properties", Rows);
		return true;
	}

	std::string ParmsStruct(const std::string& Name, const std::vector<FParamDecl>& Params, const FTypeNode* Return) const
	{
		std::string Out = "\tstruct " + Name + " {";
		for (const FParamDecl& Param : Params)
		{
			Out += " " + Param.Type.CppText + " " + Param.Name + ";";
		}
		if (Return)
		{
			Out += " " + Return->CppText + " ReturnValue;";
		}
		return Out + (Params.empty() && !Return ? "};\n" : " };\n");
	}

	// The rows of a parameter block's layout, as the table <Name> of the statics; empty when there is nothing to lay out.
	std::string AddParamTable(const std::string& Name, const std::string& ParmsName, const std::vector<FParamDecl>& Params, const FTypeNode* Return,
		FTables& Tables) const
	{
		std::string Rows;
		auto Emit = [&](const std::string& Param, const FTypeNode& Type, const std::string& Flags) {
			const std::string TypeText = TypeRow(Type, "decltype(" + ParmsName + "::" + Param + ")", Tables);
			Rows += PropertyRow(Param, "offsetof(" + ParmsName + ", " + Param + ")", Flags, "1", TypeText, {});
		};
		for (const FParamDecl& Param : Params)
		{
			std::vector<std::string> Flags = {"CPF_Parm"};
			if (IsOutParam(Param))
			{
				Flags.push_back("CPF_OutParm");
			}
			if (Param.bReference)
			{
				Flags.push_back("CPF_ReferenceParm");
			}
			if (Param.bConst)
			{
				Flags.push_back("CPF_ConstParm");
			}
			Emit(Param.Name, Param.Type, JoinFlags(Flags, "CPF_None"));
		}
		if (Return)
		{
			Emit("ReturnValue", *Return, "CPF_Parm | CPF_OutParm | CPF_ReturnParm");
		}
		if (Rows.empty())
		{
			return "";
		}
		AddTable(Tables, "FPropertyDesc", Name, Rows);
		return Name;
	}

	// The designated members of a function row: flags, parameter block, native body, validation, layout.
	std::string FunctionMembers(const std::string& Flags, const std::string& Parms, const std::string& Native, const std::string& Validate,
		const std::string& Params) const
	{
		std::string Out = ".Flags = " + Flags + ", .Parms = ParmsLayoutOf<" + Parms + ">";
		if (!Native.empty())
		{
			Out += ", .Native = &" + Native;
		}
		if (!Validate.empty())
		{
			Out += ", .Validate = &" + Validate;
		}
		if (!Params.empty())
		{
			Out += ", .Params = " + Params;
		}
		return Out;
	}

	// The thunks, parameter block and layout of one function, and its row.
	std::string GenerateFunction(const FClassDecl& Decl, const FFunctionDecl& Function, const FFunctionInfo& Info, FTables& Tables) const
	{
		Tables.Members += GenerateThunks(Decl, Function, Info);
		const std::string Parms = "Parms_" + Function.Name;
		const std::string Params = AddParamTable("Params_" + Function.Name, Parms, Function.Params, Function.bHasReturn ? &Function.Return : nullptr, Tables);
		return "\t{.Name = " + Literal(Function.Name) + ", " +
			   FunctionMembers(JoinFlags(Info.Flags, "FUNC_None"), Parms, Info.bNativeBody ? "Exec_" + Function.Name : "",
				   Info.bValidate ? "Validate_" + Function.Name : "", Params) +
			   "},\n";
	}

	std::string CallArguments(const std::vector<FParamDecl>& Params) const
	{
		std::string Result;
		for (const FParamDecl& Param : Params)
		{
			Result += (Result.empty() ? "" : ", ") + std::string("P.") + Param.Name;
		}
		return Result;
	}

	std::string GenerateThunks(const FClassDecl& Decl, const FFunctionDecl& Function, const FFunctionInfo& Info) const
	{
		std::string Out;
		const std::string Parms = "Parms_" + Function.Name;
		Out += ParmsStruct(Parms, Function.Params, Function.bHasReturn ? &Function.Return : nullptr);
		const std::string Target = Function.bStatic ? Decl.Name + "::" : "static_cast<" + Decl.Name + "*>(Object)->";
		const std::string Callee = Function.Name + (Info.bCallsImplementation ? "_Implementation" : "");
		const bool bUnpack = !Function.Params.empty() || Function.bHasReturn;
		const std::string Signature = std::string("(UObject*") + (Function.bStatic ? "" : " Object") + ", void*" + (bUnpack ? " Parms" : "") + ") { ";
		const std::string Unpack = bUnpack ? "auto& P = *static_cast<" + Parms + "*>(Parms); " : "";
		if (Info.bNativeBody)
		{
			Out += "\tstatic void Exec_" + Function.Name + Signature + Unpack + (Function.bHasReturn ? "P.ReturnValue = " : "") + Target + Callee + "(" +
				   CallArguments(Function.Params) + "); }\n";
		}
		if (Info.bValidate)
		{
			Out += "\tstatic bool Validate_" + Function.Name + Signature + Unpack + "return " + Target + Function.Name + "_Validate(" +
				   CallArguments(Function.Params) + "); }\n";
		}
		return Out;
	}

	std::string GenerateCaller(const FClassDecl& Decl, const FFunctionDecl& Function) const
	{
		std::string Out;
		const std::string Parms = "Z_Statics_" + Decl.Name + "::Parms_" + Function.Name;
		Out += ReturnType(Function) + " " + Decl.Name + "::" + Function.Name + "(" + SignatureParams(Function.Params) + ")" +
			   (Function.bConst ? " const" : "") + "\n{\n";
		Out += "\t" + Parms + " Parms{};\n";
		for (const FParamDecl& Param : Function.Params)
		{
			Out += "\tParms." + Param.Name + " = " + Param.Name + ";\n";
		}
		Out += "\tstatic const FName FunctionName(" + Literal(Function.Name) + ");\n";
		const std::string Self = Function.bConst ? "const_cast<" + Decl.Name + "*>(this)->" : "";
		Out += "\t" + Self + "ProcessEvent(" + Self + "FindFunctionChecked(FunctionName), &Parms);\n";
		for (const FParamDecl& Param : Function.Params)
		{
			if (IsOutParam(Param))
			{
				Out += "\t" + Param.Name + " = Parms." + Param.Name + ";\n";
			}
		}
		if (Function.bHasReturn)
		{
			Out += "\treturn Parms.ReturnValue;\n";
		}
		return Out + "}\n";
	}

	std::vector<std::string> ClassFlags(const FClassDecl& Decl) const
	{
		const FSpecifierList& S = Decl.Specifiers;
		std::vector<std::string> Flags = {"CLASS_Native"};
		auto Map = [&](const char* Specifier, const char* Flag) {
			if (S.Has(Specifier))
			{
				Flags.push_back(Flag);
			}
		};
		Map("Abstract", "CLASS_Abstract");
		Map("Config", "CLASS_Config");
		Map("DefaultConfig", "CLASS_DefaultConfig");
		Map("GlobalUserConfig", "CLASS_GlobalUserConfig");
		Map("ProjectUserConfig", "CLASS_ProjectUserConfig");
		Map("PerObjectConfig", "CLASS_PerObjectConfig");
		Map("Transient", "CLASS_Transient");
		Map("NonTransient", "CLASS_NonTransient");
		Map("Deprecated", "CLASS_Deprecated");
		Map("EditInlineNew", "CLASS_EditInlineNew");
		Map("DefaultToInstanced", "CLASS_DefaultToInstanced");
		Map("Const", "CLASS_Const");
		Map("MinimalAPI", "CLASS_MinimalAPI");
		Map("NotPlaceable", "CLASS_NotPlaceable");
		if (Decl.Kind == FClassDecl::EKind::Interface)
		{
			Flags.push_back("CLASS_Interface");
			Flags.push_back("CLASS_Abstract");
		}
		return Flags;
	}

	std::vector<std::string> InterfaceBases(const FClassDecl& Decl) const
	{
		std::vector<std::string> Result;
		for (size_t Index = 1; Index < Decl.Bases.size(); ++Index)
		{
			const std::string& Base = Decl.Bases[Index];
			if (Base.size() > 1 && Base[0] == 'I' && std::isupper(static_cast<unsigned char>(Base[1])) && Base.find('<') == std::string::npos)
			{
				Result.push_back(Base);
			}
		}
		return Result;
	}


	// The statics struct of a type: its members, then the definitions of its tables.
	static std::string StaticsStruct(const FTables& Tables, const std::string& Tail)
	{
		return "struct " + Tables.Statics + "\n{\n" + Tables.Members + Tail + "};\n" + Tables.Definitions;
	}

	std::string GenerateClass(const FClassDecl& Decl) const
	{
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			if (Property.Specifiers.Has("ReplicatedUsing") && Property.Specifiers.Get("ReplicatedUsing").empty())
			{
				Fail(Property.Line, "ReplicatedUsing needs the name of the notification function");
			}
		}
		std::vector<FFunctionInfo> Infos;
		for (const FFunctionDecl& Function : Decl.Functions)
		{
			Infos.push_back(AnalyseFunction(Decl, Function));
		}

		FTables Tables("Z_Statics_" + Decl.Name);
		std::string Meta = MetaRows("", Decl.Specifiers, true);
		const bool bProperties = AddPropertyTables(Decl, Tables, Meta);
		std::string Functions;
		for (size_t Index = 0; Index < Decl.Functions.size(); ++Index)
		{
			const FFunctionDecl& Function = Decl.Functions[Index];
			FTables Own(Tables.Statics, Tables.NextInner);
			const std::string Row = GenerateFunction(Decl, Function, Infos[Index], Own);
			Tables.NextInner = Own.NextInner;
			Tables.Members += Conditional(Function.Condition, Own.Members);
			Tables.Definitions += Conditional(Function.Condition, Own.Definitions);
			Functions += Conditional(Function.Condition, Row);
			Meta += Conditional(Function.Condition, MetaRows(Function.Name, Function.Specifiers, true));
		}
		if (!Functions.empty())
		{
			AddTable(Tables, "FFunctionDesc", "Functions", Functions);
		}
		std::string Interfaces;
		for (const std::string& Interface : InterfaceBases(Decl))
		{
			Tables.Members += "\tstatic void* Cast_" + Interface + "(UObject* Object) { return static_cast<" + Interface + "*>(static_cast<" + Decl.Name +
							  "*>(Object)); }\n";
			Interfaces += "\t{" + Literal("U" + Interface.substr(1)) + ", &Cast_" + Interface + "},\n";
		}
		if (!Interfaces.empty())
		{
			AddTable(Tables, "FInterfaceDesc", "Interfaces", Interfaces);
		}
		if (!Meta.empty())
		{
			AddTable(Tables, "FMetaDesc", "Meta", Meta);
		}

		std::vector<std::string> Members = {".Package = " + Literal(PackagePath), ".CppName = " + Literal(Decl.Name),
			".SuperClass = &" + Decl.Super + "::StaticClass", ".Size = sizeof(" + Decl.Name + ")", ".Alignment = alignof(" + Decl.Name + ")",
			".Flags = " + JoinFlags(ClassFlags(Decl), "CLASS_None")};
		const std::string Config = Decl.Specifiers.Get("Config");
		if (!Config.empty())
		{
			Members.push_back(".ConfigName = " + Literal(Config));
		}
		const std::string Within = Decl.Specifiers.Get("Within");
		if (!Within.empty())
		{
			Members.push_back(".WithinClassName = " + Literal(Within));
		}
		Members.push_back(".Constructor = &" + Decl.Name + "::__OstrelConstruct");
		Members.push_back(".AddReferencedObjects = &" + Decl.Name + "::AddReferencedObjects");
		for (const auto& [Table, bPresent] : {std::pair{"Properties", bProperties}, std::pair{"Functions", !Functions.empty()},
				 std::pair{"Interfaces", !Interfaces.empty()}, std::pair{"Meta", !Meta.empty()}})
		{
			if (bPresent)
			{
				Members.push_back(std::string(".") + Table + " = " + Table);
			}
		}
		Members.push_back(".Instance = &Instance");
		Tables.Definitions += "constinit const FClassDesc " + Tables.Statics + "::Class{" + Join(Members) + "};\n";

		std::string Out = StaticsStruct(Tables, "\tstatic inline UClass* Instance = nullptr;\n\tstatic const FClassDesc Class;\n");
		Out += "UClass* " + Decl.Name + "::StaticClass() { return OstrelReflection::GetNativeClass(" + Tables.Statics + "::Class); }\n";
		for (size_t Index = 0; Index < Decl.Functions.size(); ++Index)
		{
			if (Infos[Index].bGeneratedCaller)
			{
				Out += Conditional(Decl.Functions[Index].Condition, GenerateCaller(Decl, Decl.Functions[Index]));
			}
		}
		return Conditional(Decl.Condition, Out) + "\n";
	}

	std::string GenerateStruct(const FClassDecl& Decl) const
	{
		FTables Tables("Z_Statics_" + Decl.Name);
		std::string Meta = MetaRows("", Decl.Specifiers, true);
		const bool bProperties = AddPropertyTables(Decl, Tables, Meta);
		if (!Meta.empty())
		{
			AddTable(Tables, "FMetaDesc", "Meta", Meta);
		}
		std::vector<std::string> Members = {".Package = " + Literal(PackagePath), ".CppName = " + Literal(Decl.Name)};
		if (!Decl.Super.empty())
		{
			Members.push_back(".SuperCppName = " + Literal(Decl.Super));
		}
		Members.push_back(".Ops = &MakeStructOps<" + Decl.Name + ">");
		if (bProperties)
		{
			Members.push_back(".Properties = Properties");
		}
		if (!Meta.empty())
		{
			Members.push_back(".Meta = Meta");
		}
		Members.push_back(".Instance = &Instance");
		Tables.Definitions += "constinit const FStructDesc " + Tables.Statics + "::Struct{" + Join(Members) + "};\n";

		std::string Out = StaticsStruct(Tables, "\tstatic inline UScriptStruct* Instance = nullptr;\n\tstatic const FStructDesc Struct;\n");
		const std::string Construct = " { return OstrelReflection::ConstructScriptStruct(" + Tables.Statics + "::Struct); }\n";
		// A NoExport mirror describes a type declared elsewhere, which has no StaticStruct() member.
		if (Decl.GeneratedBodyLine != 0)
		{
			Out += "UScriptStruct* " + Decl.Name + "::StaticStruct()" + Construct;
		}
		Out += "template <>\nUScriptStruct* StaticStruct<" + Decl.Name + ">()" + Construct;
		return Conditional(Decl.Condition, Out) + "\n";
	}

	std::string DelegateStatics(const FDelegateDecl& Delegate) const
	{
		return "Z_DelegateStatics_" + (Delegate.OwnerClass.empty() ? "" : Delegate.OwnerClass + "_") + Delegate.Name;
	}

	std::string GenerateDelegate(const FDelegateDecl& Delegate) const
	{
		FTables Tables(DelegateStatics(Delegate));
		Tables.Members += ParmsStruct("Parms", Delegate.Params, Delegate.bHasReturn ? &Delegate.Return : nullptr);
		const std::string Params = AddParamTable("Params", "Parms", Delegate.Params, Delegate.bHasReturn ? &Delegate.Return : nullptr, Tables);
		const std::string SignatureName = StripTypePrefix(Delegate.Name) + "__DelegateSignature";
		const std::string Flags = std::string("FUNC_Public | FUNC_Delegate") + (Delegate.bMulticast ? " | FUNC_MulticastDelegate" : "");
		Tables.Definitions += "constinit const FDelegateDesc " + Tables.Statics + "::Delegate{.Package = " + Literal(PackagePath) +
							  ", .CppName = " + Literal(Delegate.Name) + ",\n\t.Signature = {.Name = " + Literal(SignatureName) + ", " +
							  FunctionMembers(Flags, "Parms", "", "", Params) + "},\n\t.Instance = &Instance};\n";
		const std::string Out = StaticsStruct(Tables, "\tstatic inline UFunction* Instance = nullptr;\n\tstatic const FDelegateDesc Delegate;\n");
		return Conditional(Delegate.Condition, Out) + "\n";
	}

	const FHeaderModel& Model;
	const FGeneratorOptions& Options;
	std::string FileId;
	std::string PackagePath;
};
} // namespace

FGeneratedFiles GenerateCode(const FHeaderModel& Model, const FGeneratorOptions& Options)
{
	return FGenerator(Model, Options).Run();
}
} // namespace HeaderTool
