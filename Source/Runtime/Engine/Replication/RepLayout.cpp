#include "Engine/Replication/RepLayout.h"

#include "Core/Map.h"
#include "Core/Text.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/ContainerProperties.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/NumericProperties.h"
#include "CoreUObject/ObjectProperties.h"
#include "CoreUObject/ScriptStruct.h"
#include "CoreUObject/StringProperties.h"
#include "CoreUObject/StructProperty.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Replication/PackageMap.h"

#include <cstring>
#include <memory>
#include <unordered_map>

const FRepLayout& FRepLayout::Get(const UObject* Object)
{
	const UClass* Class = Object->GetClass();
	return Get(Class, Class->GetDefaultObject());
}

const FRepLayout& FRepLayout::Get(const UClass* Class, const UObject* DefaultObject)
{
	static TMap<const UClass*, std::unique_ptr<FRepLayout>> Layouts;
	if (const std::unique_ptr<FRepLayout>* Found = Layouts.Find(Class))
	{
		return **Found;
	}
	auto Layout = std::make_unique<FRepLayout>();
	TArray<FLifetimeProperty> Lifetime;
	DefaultObject->GetLifetimeReplicatedProps(Lifetime);
	const FName RoleName(TEXT("Role"));
	const FName RemoteRoleName(TEXT("RemoteRole"));
	for (const FLifetimeProperty& Entry : Lifetime)
	{
		if (!Class->ClassReps.IsValidIndex(Entry.RepIndex) || Entry.Condition == COND_Never)
		{
			continue;
		}
		const FRepRecord& Record = Class->ClassReps[Entry.RepIndex];
		if (!Record.Property || Record.Property->GetFName() == RoleName || Record.Property->GetFName() == RemoteRoleName)
		{
			continue;
		}
		Layout->Cmds.Add(FRepLayoutCmd{Record.Property, Record.Index, Entry.Condition, Entry.RepNotifyCondition});
	}
	const FRepLayout& Result = *Layout;
	Layouts.Add(Class, std::move(Layout));
	return Result;
}

bool FRepLayout::ShouldSend(ELifetimeCondition Condition, const FReplicationFlags& Flags)
{
	switch (Condition)
	{
	case COND_InitialOnly:
		return Flags.bNetInitial;
	case COND_OwnerOnly:
	case COND_ReplayOrOwner:
		return Flags.bNetOwner;
	case COND_SkipOwner:
		return !Flags.bNetOwner;
	case COND_SimulatedOnly:
	case COND_SimulatedOnlyNoReplay:
	case COND_SimulatedOrPhysics:
	case COND_SimulatedOrPhysicsNoReplay:
		return !Flags.bAutonomous;
	case COND_AutonomousOnly:
		return Flags.bAutonomous;
	case COND_InitialOrOwner:
		return Flags.bNetInitial || Flags.bNetOwner;
	case COND_ReplayOnly:
	case COND_Never:
		return false;
	default:
		return true;
	}
}

namespace RepSerialization
{
namespace
{
// Structs without reflected fields (some engine math types) travel as text.
bool HasFields(const FStructProperty* StructProperty)
{
	return StructProperty->Struct && !StructProperty->Struct->GetPropertiesBaseFirst().IsEmpty();
}

// The struct's own wire form, when its C++ type has one.
const UScriptStruct::ICppStructOps* NetSerializer(const FProperty* Property)
{
	const FStructProperty* StructProperty = CastField<FStructProperty>(Property);
	const UScriptStruct::ICppStructOps* Ops = StructProperty && StructProperty->Struct ? StructProperty->Struct->GetCppStructOps() : nullptr;
	return Ops && Ops->HasNetSerializer() ? Ops : nullptr;
}

// How a property's value travels.
enum class EWireKind : uint8
{
	Bool,
	Bytes,
	String,
	Name,
	Object,
	NetSerialized,
	Fields,
	Array,
	Text,
};

EWireKind ClassifyProperty(const FProperty* Property)
{
	if (CastField<FBoolProperty>(Property))
	{
		return EWireKind::Bool;
	}
	if (CastField<FNumericProperty>(Property) || CastField<FEnumProperty>(Property))
	{
		return EWireKind::Bytes;
	}
	if (CastField<FStrProperty>(Property))
	{
		return EWireKind::String;
	}
	if (CastField<FNameProperty>(Property))
	{
		return EWireKind::Name;
	}
	if (CastField<FObjectPropertyBase>(Property) && !CastField<FSoftObjectProperty>(Property))
	{
		return EWireKind::Object;
	}
	if (NetSerializer(Property))
	{
		return EWireKind::NetSerialized;
	}
	if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property); StructProperty && HasFields(StructProperty))
	{
		return EWireKind::Fields;
	}
	if (CastField<FArrayProperty>(Property))
	{
		return EWireKind::Array;
	}
	return EWireKind::Text;
}

// Found once per property: the casts behind it are dear, and every replicated value of every actor is compared
// through here each frame, for each connection. Reflected properties live as long as their classes.
EWireKind GetWireKind(const FProperty* Property)
{
	thread_local std::unordered_map<const FProperty*, EWireKind> Kinds;
	const auto [It, bAdded] = Kinds.try_emplace(Property, EWireKind::Text);
	if (bAdded)
	{
		It->second = ClassifyProperty(Property);
	}
	return It->second;
}
} // namespace

void WriteValue(FBitWriter& Writer, const FProperty* Property, const void* Value, UPackageMap& Map)
{
	switch (GetWireKind(Property))
	{
	case EWireKind::Bool:
		Writer.WriteBit(static_cast<const FBoolProperty*>(Property)->GetPropertyValue(Value) ? 1 : 0);
		break;
	case EWireKind::Bytes:
		Writer.Serialize(const_cast<void*>(Value), Property->ElementSize);
		break;
	case EWireKind::String:
	{
		FString Copy = static_cast<const FStrProperty*>(Property)->GetPropertyValue(Value);
		Writer << Copy;
		break;
	}
	case EWireKind::Name:
	{
		FString Copy = static_cast<const FNameProperty*>(Property)->GetPropertyValue(Value).ToString();
		Writer << Copy;
		break;
	}
	case EWireKind::Object:
		Map.WriteObject(Writer, static_cast<const FObjectPropertyBase*>(Property)->GetObjectPropertyValue(Value));
		break;
	case EWireKind::NetSerialized:
	{
		// NetSerialize takes its value mutable on both sides; a saving archive only reads it.
		bool bSuccess = true;
		static_cast<const FStructProperty*>(Property)->Struct->GetCppStructOps()->NetSerialize(Writer, &Map, bSuccess, const_cast<void*>(Value));
		break;
	}
	case EWireKind::Fields:
		for (const FProperty* Field : static_cast<const FStructProperty*>(Property)->Struct->GetPropertiesBaseFirst())
		{
			for (int32 Index = 0; Index < Field->ArrayDim; ++Index)
			{
				WriteValue(Writer, Field, Field->ContainerPtrToValuePtr<void>(Value, Index), Map);
			}
		}
		break;
	case EWireKind::Array:
	{
		const FArrayProperty* ArrayProperty = static_cast<const FArrayProperty*>(Property);
		void* Array = const_cast<void*>(Value);
		uint32 Num = static_cast<uint32>(ArrayProperty->Num(Array));
		Writer.SerializeIntPacked(Num);
		for (uint32 Index = 0; Index < Num; ++Index)
		{
			WriteValue(Writer, ArrayProperty->Inner, ArrayProperty->GetOps()->GetElement(Array, static_cast<int32>(Index)), Map);
		}
		break;
	}
	case EWireKind::Text:
	{
		FString Text;
		Property->ExportTextItem_Direct(Text, Value, nullptr, nullptr, 0);
		Writer << Text;
		break;
	}
	}
}

bool ReadValue(FBitReader& Reader, const FProperty* Property, void* Value, UPackageMap& Map, TArray<uint32>* OutUnresolved)
{
	switch (GetWireKind(Property))
	{
	case EWireKind::Bool:
	{
		const uint8 Bit = Reader.ReadBit();
		if (!Reader.IsError())
		{
			static_cast<const FBoolProperty*>(Property)->SetPropertyValue(Value, Bit != 0);
		}
		break;
	}
	case EWireKind::Bytes:
	{
		uint8 Bytes[16] = {};
		const int32 Size = Property->ElementSize <= 16 ? Property->ElementSize : 16;
		Reader.Serialize(Bytes, Size);
		if (!Reader.IsError())
		{
			std::memcpy(Value, Bytes, static_cast<size_t>(Size));
		}
		break;
	}
	case EWireKind::String:
	{
		FString Text;
		Reader << Text;
		if (!Reader.IsError())
		{
			static_cast<const FStrProperty*>(Property)->SetPropertyValue(Value, Text);
		}
		break;
	}
	case EWireKind::Name:
	{
		FString Text;
		Reader << Text;
		if (!Reader.IsError())
		{
			static_cast<const FNameProperty*>(Property)->SetPropertyValue(Value, FName(*Text));
		}
		break;
	}
	case EWireKind::Object:
	{
		const FObjectPropertyBase* ObjectProperty = static_cast<const FObjectPropertyBase*>(Property);
		UObject* Object = nullptr;
		uint32 Unresolved = 0;
		if (!Map.ReadObject(Reader, Object, Unresolved))
		{
			return false;
		}
		if (Object && ObjectProperty->PropertyClass && !Object->IsA(ObjectProperty->PropertyClass))
		{
			Object = nullptr;
		}
		ObjectProperty->SetObjectPropertyValue(Value, Object);
		if (Unresolved && OutUnresolved)
		{
			OutUnresolved->Add(Unresolved);
		}
		break;
	}
	case EWireKind::NetSerialized:
	{
		bool bSuccess = true;
		if (!static_cast<const FStructProperty*>(Property)->Struct->GetCppStructOps()->NetSerialize(Reader, &Map, bSuccess, Value) || Reader.IsError())
		{
			Reader.SetError();
			return false;
		}
		break;
	}
	case EWireKind::Fields:
		for (const FProperty* Field : static_cast<const FStructProperty*>(Property)->Struct->GetPropertiesBaseFirst())
		{
			for (int32 Index = 0; Index < Field->ArrayDim; ++Index)
			{
				if (!ReadValue(Reader, Field, Field->ContainerPtrToValuePtr<void>(Value, Index), Map, OutUnresolved))
				{
					return false;
				}
			}
		}
		break;
	case EWireKind::Array:
	{
		const FArrayProperty* ArrayProperty = static_cast<const FArrayProperty*>(Property);
		uint32 Num = 0;
		Reader.SerializeIntPacked(Num);
		// Every element takes at least one bit, so a count beyond the bits left is a lie.
		if (Reader.IsError() || Num > MaxArrayElements || static_cast<int64>(Num) > Reader.GetBitsLeft())
		{
			Reader.SetError();
			return false;
		}
		ArrayProperty->GetOps()->Resize(Value, static_cast<int32>(Num));
		for (uint32 Index = 0; Index < Num; ++Index)
		{
			if (!ReadValue(Reader, ArrayProperty->Inner, ArrayProperty->GetOps()->GetElement(Value, static_cast<int32>(Index)), Map, OutUnresolved))
			{
				return false;
			}
		}
		break;
	}
	case EWireKind::Text:
	{
		FString Text;
		Reader << Text;
		if (Reader.IsError() || !Property->ImportText_Direct(*Text, Value, nullptr, 0))
		{
			Reader.SetError();
			return false;
		}
		break;
	}
	}
	return !Reader.IsError();
}

void WriteParms(FBitWriter& Writer, const UFunction* Function, const void* Parms, UPackageMap& Map)
{
	for (const FProperty* Parm : Function->GetParameters())
	{
		if (Parm->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			continue;
		}
		for (int32 Index = 0; Index < Parm->ArrayDim; ++Index)
		{
			WriteValue(Writer, Parm, Parm->ContainerPtrToValuePtr<void>(Parms, Index), Map);
		}
	}
}

bool ReadParms(FBitReader& Reader, const UFunction* Function, void* Parms, UPackageMap& Map)
{
	for (const FProperty* Parm : Function->GetParameters())
	{
		if (Parm->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			continue;
		}
		for (int32 Index = 0; Index < Parm->ArrayDim; ++Index)
		{
			if (!ReadValue(Reader, Parm, Parm->ContainerPtrToValuePtr<void>(Parms, Index), Map))
			{
				return false;
			}
		}
	}
	return true;
}
} // namespace RepSerialization
