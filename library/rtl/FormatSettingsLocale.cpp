// Reads a POSIX locale's conventions. localeconv() has no _l form, so it is
// read under a uselocale() switch of the calling thread only; the process
// locale is never changed.
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/FormatSettings.h>

#include "LocaleMapping.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace quillmar {

namespace detail {

namespace {

// Owns a newlocale result and frees it once, because copying is deleted. A null handle means the
// locale could not be built, and callers must check Get.
class TLocaleHandle {
 public:
  // Under POSIX, the name "" takes each category from the environment variables.
  explicit TLocaleHandle(const char* name) : FLocale(newlocale(LC_ALL_MASK, name, locale_t(0))) {}
  ~TLocaleHandle() {
    if (FLocale) freelocale(FLocale);
  }
  TLocaleHandle(const TLocaleHandle&) = delete;
  TLocaleHandle& operator=(const TLocaleHandle&) = delete;
  locale_t Get() const { return FLocale; }

 private:
  locale_t FLocale;
};

// A null result from nl_langinfo_l becomes an empty string.
std::string Item(nl_item item, locale_t loc) {
  const char* s = nl_langinfo_l(item, loc);
  return s ? std::string(s) : std::string();
}

// An empty ERA item leaves EraEntries untouched.
void ReadEras(locale_t loc, TPosixLocaleData& d) {
  const char* p = nl_langinfo_l(ERA, loc);
  if (!p || !*p) return;
#if defined(__GLIBC__)
  // glibc separates the entries by NULs and gives their count separately.
  const auto count = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(
      nl_langinfo_l(_NL_TIME_ERA_NUM_ENTRIES, loc)));
  // The count comes from glibc and is capped at 256 entries.
  for (unsigned i = 0; i < count && i < 256; ++i) {
    d.EraEntries.emplace_back(p);
    p += d.EraEntries.back().size() + 1;
  }
#else
  // Entries are split on ";". A trailing ";" adds no empty entry, because the loop ends when the
  // rest is empty.
  std::string_view all(p);
  while (!all.empty()) {
    const auto semi = all.find(';');
    d.EraEntries.emplace_back(all.substr(0, semi));
    all = semi == std::string_view::npos ? std::string_view() : all.substr(semi + 1);
  }
#endif
}

void ReadMonetary(locale_t loc, TPosixLocaleData& d) {
  // uselocale changes only this thread's locale. The lconv fields are copied before the previous
  // locale is put back.
  const locale_t previous = uselocale(loc);
  const lconv* lc = localeconv();
  d.PCsPrecedes = lc->p_cs_precedes;
  d.PSepBySpace = lc->p_sep_by_space;
  d.NCsPrecedes = lc->n_cs_precedes;
  d.NSepBySpace = lc->n_sep_by_space;
  d.NSignPosn = lc->n_sign_posn;
  d.FracDigits = lc->frac_digits;
  uselocale(previous);
}

// Gathers the numeric, currency, date and time strings, the month and day names, the eras and the
// monetary layout for SettingsFromPosix.
TPosixLocaleData ReadLocale(locale_t loc) {
  TPosixLocaleData d;
  d.RadixChar = Item(RADIXCHAR, loc);
  d.ThouSep = Item(THOUSEP, loc);
  d.CrncyStr = Item(CRNCYSTR, loc);
  d.DFmt = Item(D_FMT, loc);
  d.TFmt = Item(T_FMT, loc);
  d.TFmtAmPm = Item(T_FMT_AMPM, loc);
  d.DTFmt = Item(D_T_FMT, loc);
  d.AmStr = Item(AM_STR, loc);
  d.PmStr = Item(PM_STR, loc);
  static constexpr nl_item kAbMon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static constexpr nl_item kMon[12] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                       MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static constexpr nl_item kAbDay[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  static constexpr nl_item kDay[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  for (int i = 0; i < 12; ++i) {
    d.AbMon[i] = Item(kAbMon[i], loc);
    d.Mon[i] = Item(kMon[i], loc);
  }
  for (int i = 0; i < 7; ++i) {
    d.AbDay[i] = Item(kAbDay[i], loc);
    d.Day[i] = Item(kDay[i], loc);
  }
  ReadEras(loc, d);
  ReadMonetary(loc, d);
  return d;
}

// The locale name POSIX gives a category: LC_ALL, else LC_<category>, else LANG.
std::string_view EnvLocaleName(const char* category) {
  // A variable that is unset or empty is skipped. If all three are skipped, the result is "C".
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

// Also matches names such as "C.UTF-8".
bool IsCLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

}  // namespace

// If all three categories resolve to the C locale, the United States defaults are returned without
// building a locale. If building the locale fails, the result is also those defaults; no exception
// is thrown.
TFormatSettings UserFormatSettings() {
  if (IsCLocale(EnvLocaleName("LC_NUMERIC")) && IsCLocale(EnvLocaleName("LC_MONETARY")) &&
      IsCLocale(EnvLocaleName("LC_TIME")))
    return TFormatSettings::UnitedStates();
  const TLocaleHandle loc("");
  if (!loc.Get()) return TFormatSettings::UnitedStates();
  return SettingsFromPosix(ReadLocale(loc.Get()));
}

}  // namespace detail

// A null name is treated as "" and so follows the environment. A locale that cannot be built
// throws EConvertError.
TFormatSettings TFormatSettings::FromLocale(const char* name) {
  const detail::TLocaleHandle loc(name ? name : "");
  if (!loc.Get()) throw EConvertError("Locale '" + std::string(name ? name : "") + "' is not available");
  return detail::SettingsFromPosix(detail::ReadLocale(loc.Get()));
}

}  // namespace quillmar
