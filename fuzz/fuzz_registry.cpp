// Fuzz target: the machine registry file, read through TRegistry as the program reads it.
#include "FuzzSupport.h"
#include "Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TFuzzFile file("PATCH48136_REGISTRY", FuzzBytes(Data, Size));
    const struct
    {
        HKEY Root;
        const char *Key;
        const char *Value;
    } reads[] = {
        {HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Marvik\\InstalledComponents\\SERVER", "PATH"},
        {HKEY_CLASSES_ROOT, "\\PL/SQL Developer\\Shell\\Open\\Command", ""},
        {HKEY_CURRENT_USER, "\\Software\\Test", "Value"},
    };
    for (const auto &read : reads) {
        TRegistry registry;
        registry.SetRootKey(read.Root);
        try {
            if (!registry.OpenKeyReadOnly(QString::fromLatin1(read.Key)))
                continue;
            const QString name = QString::fromLatin1(read.Value);
            if (registry.ValueExists(name))
                registry.ReadValue(name);
            registry.ReadString(name);
        } catch (const ERegistryException &) {
            // A file that cannot be parsed, or a value of another type: the reader's own errors.
        }
    }
    return 0;
}
