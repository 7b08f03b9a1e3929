#pragma once
// Sines, cosines and hyperbolic sines and cosines in extended precision without
// the C library's slow paths: glibc's sinl and cosl reduce arguments of π/4 and
// more by a long computation, and the x87 fsincos instruction differs between
// processors. Arguments are reduced here (exactly, for degrees) to |r| ≤ π/4 and
// the Taylor polynomials of r are summed: the first term left out is below
// 2^-70 of the result, so each value is within an ulp. GeographicToGrid reduces
// its latitude its own way and shares the kernel, SinCosKernel. The way back, the
// angle of a sine and cosine (and the area of a sinh and cosh), is read off a
// table of angles with exact sines k/64 and a short arcsine series of the rest,
// in place of atan2l and asinhl, which take several times as long. The
// tangent and cotangent GeographicToGrid takes (TangentKernel, CotangentKernel)
// come the same way from a table of tan and cot k/64 and the series of the rest.

#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/DoubleLanes.h"

namespace kestrane {

struct TSinCos {
  long double Sin, Cos;
};

struct TSinhCosh {
  long double Sinh, Cosh;
};

// A sine and cosine in double precision, for what needs only double's digits:
// of one angle, or of several side by side (TDoubleLanes; the double-precision
// functions below are written once for either, platform/DoubleLanes.h).
template <class T>
struct TSinCosOf {
  T Sin, Cos;
};
using TSinCosDouble = TSinCosOf<double>;

// A table entry: an angle (or area) as the sum of two, and its cosine (or cosh).
struct TTableAngle {
  long double Angle, AngleLow, Cos;
};

// The extended-precision values of π/2, π/180 and 180/π.
inline constexpr long double kHalfPi = 1.57079632679489661923132169163975144209858L;
inline constexpr long double kRadiansPerDegree = 0.0174532925199432957692369076848861271344L;
inline constexpr long double kDegreesPerRadian = 57.2957795130823208767981548141051703324L;

namespace trig_detail {
// 1/k! for the Taylor polynomials.
inline constexpr long double kInverseFactorial[] = {
    1.0L, 1.0L, 0.5L, 0.1666666666666666666666667L, 0.04166666666666666666666667L,
    0.008333333333333333333333333L, 0.001388888888888888888888889L,
    0.0001984126984126984126984127L, 0.00002480158730158730158730159L,
    0.000002755731922398589065255732L, 0.0000002755731922398589065255732L,
    2.505210838544171877505211e-8L, 2.087675698786809897921009e-9L,
    1.605904383682161459939238e-10L, 1.14707455977297247138517e-11L,
    7.647163731819816475901132e-13L, 4.779477332387385297438207e-14L,
    2.811457254345520763198946e-15L, 1.561920696858622646221636e-16L,
    8.220635246624329716955981e-18L, 4.110317623312164858477991e-19L,
};
constexpr const long double* F = kInverseFactorial;

// π/2 as a double (53 bits, so that q·kHalfPiHigh is exact for |q| < 2^11) and
// the rest of it.
inline constexpr long double kHalfPiHigh = 1.5707963267948965579989817342720925807953L;
inline constexpr long double kHalfPiLow = 6.1232339957367658861e-17L;
// For the quarter turns, counted in double precision (SSE): the x87 frndint and
// the rounding-mode switch of a long double to integer conversion cost more
// than the rest of the reduction.
inline constexpr double kTwoOverPiDouble = 0.63661977236758134308;
inline constexpr double kNinetiethDouble = 1.0 / 90;

// The integer nearest x, |x| < 2^51: adding 1.5·2^52 leaves no fraction bits.
inline double NearestInteger(double x) { return (x + 0x1.8p52) - 0x1.8p52; }

// Coefficients of arcsin x = x + x³/6 + 3x⁵/40 + 5x⁷/112 + 35x⁹/1152 + …
// (arsinh x the same with alternating signs).
// Doubles: below |x| = 0.0111 the terms are at most 2e-5 of the result, so
// 53 bits are more than their share, and a double loads faster.
inline constexpr double kArcSine3 = 1.0 / 6, kArcSine5 = 3.0 / 40, kArcSine7 = 5.0 / 112,
                        kArcSine9 = 35.0 / 1152;

// {asin(k/64) and what rounding left off it, √(1 − (k/64)²)}, k = 0..46 (mpmath).
inline constexpr TTableAngle kArcSineTable[] = {
    {0.0L, 0.0L, 1.000000000000000000000000L},
    {0.0156256358527369495609829919830L, -8.04608594755311368196e-22L, 0.9998779222360097695727996L},
    {0.0312550884994951546826536924878L, 1.43777740553593150542e-21L, 0.9995115994824672368645646L},
    {0.0468921831332818699576703291854L, 1.3367304692884525872e-21L, 0.9989007630265380871469490L},
    {0.0625407617964913907981569507477L, 2.4446861486703347656e-21L, 0.9980449639169569999418903L},
    {0.0782046919347542846028464511021L, -2.53663964586133843917e-21L, 0.9969435713093294228707731L},
    {0.0938878751075164790407430459585L, -1.97036442680461973982e-21L, 0.9955957701296244458648099L},
    {0.109594255910533809077384882757L, -9.14335277989526712006e-22L, 0.9940005580355576440223365L},
    {0.125327831168065396871456017303L, 3.11096905452510234777e-21L, 0.9921567416492214714381059L},
    {0.141092659455893873978360626709L, 3.00957493291989491109e-21L, 0.9900629320275555089659900L},
    {0.156892871020461201599311210075L, 2.19924701971011158088e-21L, 0.9877175393299442670376317L},
    {0.172732678164473341220317044453L, -3.7578487122845319734e-21L, 0.9851187666342571508772364L},
    {0.188616386175404096114775753801L, -6.36870854882104795355e-21L, 0.9822646028438569362636492L},
    {0.204548404880551639437643446362L, 4.59714242412801683334e-21L, 0.9791528146183311666495739L},
    {0.220533260920833324819330736877L, -6.12157582576810135007e-21L, 0.9757809372497497196635771L},
    {0.236575610845542905595899514648L, -5.30481693495808730427e-21L, 0.9721462643938925304787514L},
    {0.252680255142078653488165937424L, -2.50850043038156084014e-21L, 0.9682458365518542212948163L},
    {0.268852153328471042215488950866L, 6.25158947401737703033e-21L, 0.9640764281813968300691069L},
    {0.285096440252746221644987445476L, -1.63044639965539385937e-21L, 0.9596345332990054500834620L},
    {0.301418443762183443348969674735L, 3.13080386485619648121e-21L, 0.9549163494123451230333745L},
    {0.317823703927880753185471196520L, -2.05372588388052240421e-21L, 0.9499177595981664769792965L},
    {0.334317994036368390943069622834L, -1.17439883909651402839e-20L, 0.9446343125119900068471503L},
    {0.350907343591081136331688572483L, 8.45475423978921109427e-21L, 0.9390612000822949558523063L},
    {0.367598063603275772970703852427L, -1.04961450861772279124e-20L, 0.9331932326024444547391770L},
    {0.384396774495639083043044270660L, -4.84939769295773938322e-21L, 0.9270248108869578685889247L},
    {0.401310436993840525507536501348L, 1.00771739837261974357e-21L, 0.9205498951034647747090857L},
    {0.418346386443468135004101690622L, 6.69190790553410263882e-21L, 0.9137619698258403662661012L},
    {0.435512371064433771787561752720L, 1.35321748887677792718e-20L, 0.9066540047752505240130096L},
    {0.452816594744925571638417827192L, 9.13534758097507745826e-22L, 0.8992184106211349140495196L},
    {0.470267765085970063988242417796L, -1.38330372216909616233e-22L, 0.8914469890997445059461921L},
    {0.487875147540292923630054350292L, -1.02429569602744857814e-21L, 0.8833308765689106149145525L},
    {0.505648626651396563007508089260L, -1.16304868763808931527e-20L, 0.8748604799480886369431759L},
    {0.523598775598298873067398123693L, 9.70910685364452052753e-21L, 0.8660254037844386467637232L},
    {0.541736935498202022243145747904L, -1.1417583091833873421e-20L, 0.8568143669284496772419787L},
    {0.560075306226582005303740730007L, -1.50487863418154167572e-20L, 0.8472151069828724436329643L},
    {0.578627050899099673706045543486L, 1.68942463037590523046e-20L, 0.8372142702886758606710480L},
    {0.597406416645350214300689423164L, 3.12094312064472455709e-21L, 0.8267972847076845595317549L},
    {0.616428874921707150235598154930L, 3.65657453632141062078e-21L, 0.8159482118216817319088645L},
    {0.635711285401302134666096793625L, -3.97737780553138380559e-21L, 0.8046495743489832978387997L},
    {0.655272088500942155760153884358L, 2.55547215621420524168e-20L, 0.7928821535228296459881656L},
    {0.675131532937031647232089398569L, -2.30331332748555848089e-20L, 0.7806247497997997757308616L},
    {0.695311946456768129292812935516L, -1.25484308039742032129e-20L, 0.7678538984566009221402140L},
    {0.715838060225111221044746317999L, -2.05875363226163484493e-20L, 0.7545435292281022536924900L},
    {0.736737400489643822030106506960L, -2.42169178426523229314e-21L, 0.7406645559057082353425787L},
    {0.758040765426235960437392757960L, 1.95795530209929283298e-20L, 0.7261843774138906659711123L},
    {0.779782810980313585789286401351L, -2.02832666382807275314e-20L, 0.7110662658114221072923451L},
    {0.802002777803618453170315938383L, -1.53839926774261813513e-20L, 0.6952686081652184014416935L},
};
// {asinh(k/64) and what rounding left off it, √(1 + (k/64)²)}, k = 0..64 (likewise).
inline constexpr TTableAngle kAreaSineTable[] = {
    {0.0L, 0.0L, 1.000000000000000000000000L},
    {0.0156243642869614400055792340430L, -3.62299746050284074582e-22L, 1.000122062862828759023779L},
    {0.0312449159708549304847476470529L, -7.68475004579913799804e-24L, 1.000488162098882607263784L},
    {0.0468578508134923671610044988711L, 1.49289129881590825425e-21L, 1.001098029977584163260963L},
    {0.0624593812555403088041623346771L, -9.53237735121433457868e-22L, 1.001951221367587335304460L},
    {0.0780457446292907406159666643120L, 1.46887185884263321661e-21L, 1.003047115356502084586977L},
    {0.0936132112211288608741299732685L, -1.59634363005715971127e-21L, 1.004384917499262331490556L},
    {0.109158092136369731590310547947L, -1.09791362280027540069e-21L, 1.005963662676241999058758L},
    {0.124676746921442743925646009368L, 7.35283375066792202814e-23L, 1.007782218537318706545827L},
    {0.140165590901202113279758361408L, 3.29816403265862395835e-22L, 1.009839289503532834295604L},
    {0.155621102192380221540014828552L, 6.61668861665963254501e-21L, 1.012133421293852938047409L},
    {0.171039828357818594382704600887L, 3.15583567913049700918e-21L, 1.014663005940888730891853L},
    {0.186418392670043149176662203304L, 1.06355829765345271071e-21L, 1.017426287256231649209563L},
    {0.201753499956926795588763555445L, -5.04888922828812249688e-21L, 1.020421366703480979202230L},
    {0.217041942006532217804000255146L, -6.37024393613040427137e-21L, 1.023646209634949998919421L},
    {0.232280602512679145555231710607L, 5.73416487249580455601e-21L, 1.027098651846549743099289L},
    {0.247466461547263452948829630385L, -4.04808059616032853797e-21L, 1.030776406404415137455352L},
    {0.262596599549802760844826113318L, -3.5925948414828201e-21L, 1.034677070696456479660339L},
    {0.277668200829031902099938017292L, 3.71378868344418607395e-21L, 1.038798133662166337644706L},
    {0.292678556575564124823170958356L, 2.62054283571806934526e-21L, 1.043136983154657401776772L},
    {0.307625067388619122049023962839L, 6.4134340223381540844e-21L, 1.047690913390013133027856L},
    {0.322505245323552812159850072815L, -2.31134068249535996312e-21L, 1.052457132440556934629576L},
    {0.337316715470369691263520517399L, -7.80865025953315922453e-22L, 1.057432769730539417615831L},
    {0.352057217076527699636985524467L, 2.85407829756484778372e-21L, 1.062614883494956511330464L},
    {0.366724604230136765498646381212L, -7.67972085305701989636e-21L, 1.068000468164691395983956L},
    {0.381316846122091900809884801316L, 3.03637613621837167843e-21L, 1.073586461643867787461523L},
    {0.395832026907763444561073190586L, -1.03729485512239830212e-21L, 1.079369752448158980741547L},
    {0.410268345190590908659177687978L, 1.18877829224141247674e-20L, 1.085347186675765977221293L},
    {0.424624113151298989798747285374L, 4.8851146060077229644e-21L, 1.091515574785811290395065L},
    {0.438897755347486033826237203370L, -1.47442283028261841327e-22L, 1.097871698161948247969943L},
    {0.453087807209042449141421851633L, 3.28714159541647125552e-21L, 1.104412315442018239720833L},
    {0.467192913255258837157499890447L, 7.15946190506261576455e-21L, 1.111134168597564098867184L},
    {0.481211825059603447499439327073L, -1.68041364866575514852e-21L, 1.118033988749894848204587L},
    {0.495143398988010640602566367341L, 1.20630331821857979446e-20L, 1.125108501712168202919310L},
    {0.508986593736152466318882481300L, -2.66677881115825853337e-20L, 1.132354433249589922759504L},
    {0.522740467690591140853279689127L, -8.41788665926236269624e-21L, 1.139768514052305271874384L},
    {0.536404176137958215656986044051L, 8.26747287210738042767e-21L, 1.147347484417863706155732L},
    {0.549976968345403324409624568059L, -1.112262940748481491e-20L, 1.155088098642263736487525L},
    {0.563458184534527544351165118108L, -1.63140969024795798444e-20L, 1.162987129120524704012212L},
    {0.576847252769888425806207865598L, 2.37365321589140523517e-20L, 1.171041370159483306714674L},
    {0.590143685781959002195629082621L, -1.56916286480092779591e-20L, 1.179247641507075476415083L},
    {0.603347077743163292867702857114L, -1.61158174886286917384e-20L, 1.187602791603741557995166L},
    {0.616457101014315831061327749518L, 9.61448171464347725893e-21L, 1.196103700562789831551925L},
    {0.629473502877480535792550919716L, 1.03713435812438926492e-20L, 1.204747282887577215223884L},
    {0.642396102269950795100525442471L, -1.31502929949459897146e-20L, 1.213530489934224932410093L},
    {0.655224786532751955086574524589L, -2.04209846650565733568e-20L, 1.222450312129290594832489L},
    {0.667959508185791615202196030987L, -5.45691887820835016174e-21L, 1.231503780952376938336713L},
    {0.680600281740542460890731890633L, -1.34760596292351820228e-20L, 1.240687970694082291907066L},
    {0.693147180559945309428690474185L, -1.14583527267987328109e-20L, 1.250000000000000000000000L},
    {0.705600333774073451684107766146L, -7.26357531162726046422e-23L, 1.259437033211664774413219L},
    {0.717959923259008573346098835977L, 2.0983684055833747677e-20L, 1.268996281515434543946598L},
    {0.730226180685347491482444642896L, -4.00154543247949204144e-21L, 1.278675003910297763196110L},
    {0.742399384641790358832936363997L, 1.40828536758781981118e-21L, 1.288470508005518921819191L},
    {0.754479857838356487162792540779L, -1.92004202919338444071e-20L, 1.298380150658889270436653L},
    {0.766467964392934169822520912296L, -5.09545640540772564304e-21L, 1.308401338466145104088356L},
    {0.778364107204095668644718702955L, 3.18129175271248782549e-21L, 1.318531528111861267524991L},
    {0.790168725412396976770859624573L, 7.78049391285171733604e-21L, 1.328768226591831175999890L},
    {0.801882291951732605896595307282L, 3.14625810080414404307e-21L, 1.339108991316614228042232L},
    {0.813505311191726507118182620815L, -3.31474173395264251717e-21L, 1.349551430105574005426697L},
    {0.825038316671608975986021428106L, 1.63605689268956933311e-20L, 1.360093201080352434242315L},
    {0.836481868925553369612749948780L, -4.58257423013498985063e-21L, 1.370732012466331801034254L},
    {0.847836553399022814666002173523L, 1.69731506653482522188e-20L, 1.381465622310233241513033L},
    {0.859102978455302801464015666211L, -1.94178739670285252932e-20L, 1.392291838121591517936204L},
    {0.870281773471067535542875642784L, -1.82646568089082745097e-20L, 1.403208516445435489290313L},
    {0.881373587019543025240873174164L, -8.26384918444328376976e-21L, 1.414213562373095048801689L},
};
// The same table in double precision, for AngleOfDouble: {asin(k/64), √(1 − (k/64)²)}.
struct TTableAngleDouble {
  double Angle, Cos;
};
inline constexpr auto kArcSineTableDouble = [] {
  std::array<TTableAngleDouble, std::size(kArcSineTable)> table{};
  for (std::size_t k = 0; k < table.size(); ++k)
    table[k] = {static_cast<double>(kArcSineTable[k].Angle + kArcSineTable[k].AngleLow),
                static_cast<double>(kArcSineTable[k].Cos)};
  return table;
}();

// π and π/2 in extended precision, each with what rounding left off it.
inline constexpr long double kPiHigh = 3.14159265358979323851280895941L, kPiLow = -5.01655761266833202356e-20L;
inline constexpr long double kRightAngle = 1.57079632679489661925640447970L, kRightAngleLow = -2.50827880633416601178e-20L;

// std::signbit of a long double that is not a NaN, by a comparison: signbit
// reads the x87 status word (fxam, fnstsw), which waits for every x87
// operation before it to finish; only a zero needs that.
inline bool Negative(long double x) { return x < 0 || (x == 0 && std::signbit(x)); }

// The signed quarter turns q put back: sin and cos of q·π/2 + r, without a
// branch (the quarter turns of random latitudes cannot be predicted): the
// pair swapped on an odd quarter and each multiplied by its sign, exactly.
inline constexpr float kQuadrantSin[4] = {1, 1, -1, -1}, kQuadrantCos[4] = {1, -1, -1, 1};
inline TSinCos Quadrant(TSinCos r, long long q) {
  const bool odd = q & 1;
  const long double s = odd ? r.Cos : r.Sin, c = odd ? r.Sin : r.Cos;
  return {s * kQuadrantSin[q & 3], c * kQuadrantCos[q & 3]};
}
}  // namespace trig_detail

// sin r and cos r for |r| ≤ π/4 from their Taylor series (Abramowitz and Stegun
// 4.3.65, 4.3.66) to r^19 and r^20, whose remainders stay below a hundredth of
// the last place; to |r| = 0.93 (where the quarter turns of a huge angle in
// degrees, counted in double, can leave it) each value is still within an ulp.
// Evaluated in Estrin's scheme, whose short chains of dependent operations are
// half again as fast as Horner's. The terms from r^9 on have double
// coefficients: 53 bits are more than their share of the result needs, and a
// double loads much faster than an 80-bit constant.
inline TSinCos SinCosKernel(long double r) {
  const long double z = r * r, z2 = z * z, z4 = z2 * z2;
  const long double s01 = -0.1666666666666666666711842L + z * 0.008333333333333333333728615L;
  const long double s23 = -0.0001984126984126984126983707L + z * 2.755731922398589065186217e-6;
  const long double s45 = -2.505210838544171877468452e-8 + z * 1.605904383682161459925383e-10;
  const long double s67 = -7.647163731819816476018288e-13 + z * 2.811457254345520763162715e-15;
  const long double sinTail =
      (s01 + z2 * s23) + z4 * ((s45 + z2 * s67) + z4 * -8.220635246624329716718057e-18);
  const long double c01 = 0.04166666666666666666779604L + z * -0.00138888888888888888884889L;
  const long double c23 = 0.00002480158730158730158729634L + z * -2.755731922398589065134518e-7;
  const long double c45 = 2.087675698786809897890377e-9 + z * -1.147074559772972471397813e-11;
  const long double c67 = 4.77947733238738529751143e-14 + z * -1.561920696858622646281755e-16;
  const long double cosTail =
      (c01 + z2 * c23) + z4 * ((c45 + z2 * c67) + z4 * 4.110317623312164858406048e-19);
  // The small terms of the cosine are summed before the 1, which leaves one
  // rounding near 1 in place of two.
  return {r + r * z * sinTail, 1 + (z2 * cosTail - z / 2)};
}

// sinh r and cosh r for |r| ≤ π/4: Taylor polynomials to r^19 and r^20.
inline TSinhCosh SinhCoshKernel(long double r) {
  using trig_detail::F;
  const long double z = r * r;
  const long double s = F[19] * z + F[17];
  const long double c = F[20] * z + F[18];
  const long double sinhPoly =
      ((((((((s * z + F[15]) * z + F[13]) * z + F[11]) * z + F[9]) * z + F[7]) * z + F[5]) * z +
        F[3]) * z);
  const long double coshPoly =
      (((((((((c * z + F[16]) * z + F[14]) * z + F[12]) * z + F[10]) * z + F[8]) * z + F[6]) * z +
         F[4]) * z + F[2]) * z);
  return {r + r * sinhPoly, 1 + coshPoly};
}

// sin r and cos r for |r| ≤ 1/32: Taylor polynomials to r^9 and r^8 (the first
// term left out is below 2^-70 of the result).
inline TSinCos SmallSinCosKernel(long double r) {
  using trig_detail::F;
  const long double z = r * r;
  return {r - r * z * (F[3] - z * (F[5] - z * (F[7] - z * F[9]))),
          1 - z * (F[2] - z * (F[4] - z * (F[6] - z * F[8])))};
}

// The same in double precision: to r⁷ and r⁸ (below 2^-57 of the result).
template <class T>
inline TSinCosOf<T> SmallSinCosKernelDouble(T r) {
  const T z = r * r;
  return {r - r * z * (1.0 / 6 - z * (1.0 / 120 - z * (1.0 / 5040))),
          1 - z * (0.5 - z * (1.0 / 24 - z * (1.0 / 720 - z * (1.0 / 40320))))};
}

// sinh r and cosh r for |r| ≤ 1/32, the same way.
inline TSinhCosh SmallSinhCoshKernel(long double r) {
  using trig_detail::F;
  const long double z = r * r;
  return {r + r * z * (F[3] + z * (F[5] + z * (F[7] + z * F[9]))),
          1 + z * (F[2] + z * (F[4] + z * (F[6] + z * F[8])))};
}

// The tangent and the cotangent, within 0.66 ulp (glibc's tanl: 0.84, and
// 1/tanl of a cotangent 1.9). The argument is split as x = k/64 + d, |d| ≤
// 1/128, and the tangent of d, from its Taylor series, is added to that of
// k/64 from a table by the addition formula written as a small correction,
//   tan(a + d) = tan a + (1 + tan²a)·tan d/(1 − tan a·tan d),
//   cot(a + d) = cot a − (1 + cot²a)·tan d/(1 + cot a·tan d),
// so that the rounding of the correction, at most a fifteenth of the result,
// costs at most a quarter of an ulp (0.15 seen). Below k = 8 the tangent is its series alone and
// the cotangent the reciprocal, made exact to the last bit by its residual,
// less the series of 1/x − cot x.
namespace trig_detail {
struct TTangentEntry {
  long double Value, SquaredPlusOne;
  double Low, Angle;
};
// {tan(k/64), 1 + tan², what rounding left off the tangent, k/64}, k = 0..50,
// the first eight rows zero (libquadmath's tanq; test_sine_cosine checks each).
inline constexpr TTangentEntry kTangentTable[] = {
    {0.0L, 1.0L, 0.0, 0.0}, {0.0L, 1.0L, 0.0, 0.0}, {0.0L, 1.0L, 0.0, 0.0},
    {0.0L, 1.0L, 0.0, 0.0}, {0.0L, 1.0L, 0.0, 0.0}, {0.0L, 1.0L, 0.0, 0.0},
    {0.0L, 1.0L, 0.0, 0.0}, {0.0L, 1.0L, 0.0, 0.0},
    {0.12565513657513096779L, 1.01578921334771481633L, 2.3812172889915945e-21, 8.0 / 64},
    {0.141559363090192456868L, 1.0200390532785009425L, 2.7712865245852464e-21, 9.0 / 64},
    {0.157534107325271610688L, 1.02481699497077019458L, -2.6771159409105773e-21, 10.0 / 64},
    {0.17358769476798152085L, 1.03013268777486191911L, -5.1314617057806477e-21, 11.0 / 64},
    {0.189728610718059132888L, 1.03599694572500482291L, 3.1737465070309146e-21, 12.0 / 64},
    {0.205965518848578872107L, 1.04242179495456429867L, 1.8539761255947131e-21, 13.0 / 64},
    {0.222307280553431330872L, 1.04942052698706202792L, -2.0880427643688486e-22, 14.0 / 64},
    {0.238762975176025920267L, 1.05700775831490756981L, 1.5180609545016165e-21, 15.0 / 64},
    {0.25534192122103626651L, 1.06519949673284989081L, -5.7171552644357796e-21, 16.0 / 64},
    {0.272053698658770883435L, 1.07401321495391731441L, -8.887309486426483e-21, 17.0 / 64},
    {0.288908172440514725998L, 1.08346793210291819263L, 3.7835691968284978e-21, 18.0 / 64},
    {0.305915517353059264119L, 1.0935843037573899037L, -1.1639426061963504e-20, 19.0 / 64},
    {0.323086244351745520106L, 1.10438472128931581401L, 1.2669812351932861e-20, 20.0 / 64},
    {0.340431228523830387434L, 1.11589342135424442843L, -6.2397232294970361e-21, 21.0 / 64},
    {0.357961738848016998384L, 1.12813660647909592191L, 4.8883545518509764e-21, 22.0 / 64},
    {0.375689469931754840419L, 1.14114257781760292435L, -1.0160304466598833e-20, 23.0 / 64},
    {0.393626575925632758219L, 1.15494188127493793055L, 1.0389918683332952e-20, 24.0 / 64},
    {0.411785706834108475777L, 1.16956746835286633191L, 1.2298884220333751e-20, 25.0 / 64},
    {0.430180047464230049014L, 1.18505487323632721782L, 6.6930911371537089e-21, 26.0 / 64},
    {0.448823359279239708847L, 1.20144240783470148922L, -6.7276672708134974e-21, 27.0 / 64},
    {0.467730025452391799933L, 1.21877137670969508095L, -1.169332759135376e-20, 28.0 / 64},
    {0.486915099448406324504L, 1.23708631407085142102L, -4.8328734014430933e-21, 29.0 / 64},
    {0.506394357496229812051L, 1.25643524530401940245L, 1.9411831283588277e-20, 30.0 / 64},
    {0.52618435535777914418L, 1.27686997582328160157L, -9.19910918195898e-21, 31.0 / 64},
    {0.546302489843790513269L, 1.29844641040952483687L, -1.4252114398617764e-20, 32.0 / 64},
    {0.566767065580586445681L, 1.32122490662682877697L, -3.6634999903034548e-22, 33.0 / 64},
    {0.587597367591443221421L, 1.34527066640039364863L, -2.7073538111310223e-20, 34.0 / 64},
    {0.608813740324380721391L, 1.3706541704077624805L, 2.1768400635771807e-20, 35.0 / 64},
    {0.630437673835884766858L, 1.39745166059160142434L, -5.0453509036808633e-21, 36.0 / 64},
    {0.652491897928807992706L, 1.42574567686273798812L, 1.8262326404957219e-20, 37.0 / 64},
    {0.675000485144242907661L, 1.45562565494496329028L, 2.3253788272890816e-21, 38.0 / 64},
    {0.697988963623599255152L, 1.4871885933403461642L, -2.6863465601726903e-21, 39.0 / 64},
    {0.721484440990904419969L, 1.52053979859195784207L, 2.033391944516982e-20, 40.0 / 64},
    {0.745515740559391995124L, 1.55579371942181867469L, 1.2381983326738321e-20, 41.0 / 64},
    {0.770113551344208705017L, 1.59307488196398917726L, -1.0629693225258953e-20, 42.0 / 64},
    {0.795310593568674185623L, 1.63251894024255685698L, 2.2479666845586249e-20, 43.0 / 64},
    {0.821141801589894121892L, 1.67427385831829704467L, 1.8993064919061102e-20, 44.0 / 64},
    {0.847644526446552654109L, 1.71850124321480050187L, -1.8140078592138575e-20, 45.0 / 64},
    {0.874858760554482349525L, 1.76537785091892508184L, 1.5029592868184148e-20, 46.0 / 64},
    {0.902827387452673502176L, 1.81509729153461983955L, 2.0466189644006891e-20, 47.0 / 64},
    {0.93159645994407246116L, 1.86787196418032780561L, 5.1457594757697318e-21, 48.0 / 64},
    {0.961215510494370416162L, 1.92393525761495312371L, 2.3217272240793125e-20, 49.0 / 64},
    {0.991737898363268680264L, 1.98354405904999303882L, -7.2198528398134249e-21, 50.0 / 64},
};
// {cot(k/64), 1 + cot², what rounding left off the cotangent, k/64}, k = 0..50,
// the first eight rows unused (SmallCotangent).
inline constexpr TTangentEntry kCotangentTable[] = {
    {0.0L, 0.0L, 0.0, 0.0}, {0.0L, 0.0L, 0.0, 0.0}, {0.0L, 0.0L, 0.0, 0.0},
    {0.0L, 0.0L, 0.0, 0.0}, {0.0L, 0.0L, 0.0, 0.0}, {0.0L, 0.0L, 0.0, 0.0},
    {0.0L, 0.0L, 0.0, 0.0}, {0.0L, 0.0L, 0.0, 0.0},
    {7.95828986586701117795L, 64.3343775891615707666L, -7.6481657949563156e-20, 8.0 / 64},
    {7.06417419639607147312L, 50.9025570770280821782L, 1.8798307178587081e-19, 9.0 / 64},
    {6.34783169802860887257L, 41.2949672664967718239L, 1.9340297554716328e-19, 10.0 / 64},
    {5.76077700286651492746L, 34.1865516767557065386L, 1.0384999427754332e-19, 11.0 / 64},
    {5.27068635676683408444L, 28.7801346714080426275L, -1.1791817064546699e-19, 12.0 / 64},
    {4.85518161287558562642L, 24.57278849400517301L, -1.7716538813985413e-19, 13.0 / 64},
    {4.49827822782282205853L, 21.2345070149048286302L, -5.6367010431912667e-20, 14.0 / 64},
    {4.18825405933545066991L, 18.5414720655398807397L, -1.0568695171947037e-19, 15.0 / 64},
    {3.91631736464594010509L, 16.3375417006273213946L, -5.2983964775346193e-20, 16.0 / 64},
    {3.67574491701460449823L, 14.5111006949587017095L, 6.3201027456570039e-20, 17.0 / 64},
    {3.46130741665293950832L, 12.9806490325766457801L, -9.7129487554320506e-20, 18.0 / 64},
    {3.26887635074062922144L, 11.6855525964313731917L, -1.0184073984025255e-19, 19.0 / 64},
    {3.09514879535166863105L, 10.5799460653668855039L, -1.038017150451385e-20, 20.0 / 64},
    {2.93745084531808575939L, 9.62861746865993659017L, -9.9094290516447516e-20, 21.0 / 64},
    {2.79359465404926670339L, 8.80417109113264211451L, -3.3600698522784927e-20, 22.0 / 64},
    {2.66177276723154659422L, 8.0850342643754851274L, 8.1215667023352542e-20, 23.0 / 64},
    {2.54047887302438747561L, 7.45403290428326186249L, 1.0208436729657657e-19, 24.0 / 64},
    {2.42844757213212081976L, 6.89735761059439215223L, 8.1818506927617042e-20, 25.0 / 64},
    {2.32460804701350337706L, 6.40380257223993432699L, 1.213427153779162e-20, 26.0 / 64},
    {2.22804802674684433641L, 5.9641980094905067758L, 2.5558098717280395e-20, 27.0 / 64},
    {2.13798547363469536374L, 5.57098188547297266471L, 6.0012323436709356e-20, 28.0 / 64},
    {2.05374612767776841397L, 5.21787315695142864041L, 9.7889825959120039e-20, 29.0 / 64},
    {1.9747455420797123748L, 4.89961995596369707722L, -3.3273715602883062e-20, 30.0 / 64},
    {1.90047459567673733983L, 4.61180368881265826883L, -4.1083562082290784e-20, 31.0 / 64},
    {1.83048772171245191932L, 4.3506852993400428214L, -5.0738459067592601e-20, 32.0 / 64},
    {1.76439327676109263454L, 4.11308363507974563029L, -1.4792392496226305e-20, 33.0 / 64},
    {1.70184560917791680742L, 3.89627847747815475609L, 8.9391141593607464e-21, 34.0 / 64},
    {1.64253848716882142078L, 3.69793268183084053121L, 1.6266607583767925e-20, 35.0 / 64},
    {1.58619962210621239115L, 3.51602924116989099326L, -3.690400121950572e-20, 36.0 / 64},
    {1.53258607987973496543L, 3.34882009224113336436L, 2.984086084225065e-20, 37.0 / 64},
    {1.48148041669378497862L, 3.19478422504719077393L, -4.4430754209380608e-21, 38.0 / 64},
    {1.43268740928010519093L, 3.05259321270973964148L, -4.9519056262303337e-20, 39.0 / 64},
    {1.38603127549996155545L, 2.92108269666405032951L, 1.558006238391452e-20, 40.0 / 64},
    {1.34135330160790126365L, 2.79922867973441733469L, 1.8319640237237405e-20, 41.0 / 64},
    {1.29850980839712768595L, 2.68612772250354525454L, -1.9322229331337461e-20, 42.0 / 64},
    {1.25737040105659187556L, 2.58098032545321469963L, 1.969639362243025e-20, 43.0 / 64},
    {1.21781645760062485248L, 2.4830769244029345091L, 7.8605277748194906e-21, 44.0 / 64},
    {1.1797398187565055458L, 2.3917860399596325544L, 1.5736652916243489e-20, 45.0 / 64},
    {1.143041648649895877L, 2.30654421054827201277L, -4.9179704347505998e-20, 46.0 / 64},
    {1.10763144084662619622L, 2.22684740875197318658L, 3.1023054987710414e-20, 47.0 / 64},
    {1.07342614854937735871L, 2.15224369638954994826L, 3.2294697150553002e-20, 48.0 / 64},
    {1.04034942120907102677L, 2.08232691821004908448L, 3.3385239309478759e-20, 49.0 / 64},
    {1.00833093264900617203L, 2.01673126973681462104L, -5.8977701145647227e-21, 50.0 / 64},
};

// tan d for |d| ≤ 7.5/64: the Taylor series to d¹⁹ (the first term left out
// is below 2^-67 of the result), in Estrin's scheme; the coefficients from
// 17/315 on are doubles (their terms are below 1e-7 of the result).
inline long double TangentSeries(long double d) {
  const long double z = d * d, z2 = z * z, z4 = z2 * z2;
  const long double p12 = 1.0L / 3 + z * (2.0L / 15);
  const long double p34 = 17.0 / 315 + z * (62.0 / 2835);
  const long double p56 = 1382.0 / 155925 + z * (21844.0 / 6081075);
  const long double p78 = 929569.0 / 638512875 + z * (6404582.0 / 10854718875);
  const long double p =
      (p12 + z2 * p34) + z4 * ((p56 + z2 * p78) + z4 * (443861162.0 / 1856156927625));
  return d + d * z * p;
}

// a·b − p exactly, for p the rounded a·b (Dekker's product, each factor split
// in halves of 32 bits by Veltkamp's 2^32 + 1).
inline long double ProductError(long double a, long double b, long double p) {
  constexpr long double kSplit = 4294967297.0L;
  const long double ta = kSplit * a, tb = kSplit * b;
  const long double aHigh = ta - (ta - a), aLow = a - aHigh;
  const long double bHigh = tb - (tb - b), bLow = b - bHigh;
  return ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// The table row of |x| ≤ 50.5/64: the k/64 nearest it.
inline int TangentRow(long double size) {
  return static_cast<int>(NearestInteger(static_cast<double>(size) * 64));
}
}  // namespace trig_detail

namespace trig_detail {
// The cotangent of size + rest, size < 7.5/64: the reciprocal, exact to the
// last bit by its residual, 1/(size + rest) = q·(1 + e − rest·q) to second
// order with e = 1 − size·q, less the series of 1/y − cot y = y/3 + y³/45 +
// 2y⁵/945 + …, to y¹³.
inline long double SmallCotangent(long double size, long double rest) {
  const long double q = 1 / size, p = size * q;
  const long double e = (1 - p) - ProductError(size, q, p);
  const long double z = size * size, z2 = z * z, z4 = z2 * z2;
  const long double g = (1.0L / 3 + z * (1.0 / 45)) + z2 * (2.0 / 945 + z * (1.0 / 4725)) +
                        z4 * ((2.0 / 93555 + z * (1382.0 / 638512875)) + z2 * (4.0 / 18243225));
  return q + (q * (e - rest * q) - size * g);
}
}  // namespace trig_detail

// tan x, or cot(x + rest) where cotangent is set, for |x| ≤ 50.5/64 (and
// x ≠ 0 for the cotangent) and |rest| below an ulp of x: one evaluation for
// both, so that a caller choosing between them at run time need not branch.
// The table row and the signs are chosen by value; only a cotangent below
// 7.5/64 takes a path of its own.
inline long double TangentOrCotangent(long double x, long double rest, bool cotangent) {
  using namespace trig_detail;
  static constexpr const TTangentEntry* kTables[2] = {kTangentTable, kCotangentTable};
  static constexpr float kSigns[2] = {1, -1};
  const long double size = std::fabs(x);
  const float sign = kSigns[Negative(x)];
  const long double sizeRest = sign * rest;  // |x + rest| = size + sizeRest
  const int k = TangentRow(size);
  if (cotangent && k < 8) [[unlikely]]
    return sign * SmallCotangent(size, sizeRest);
  const TTangentEntry& row = kTables[cotangent][k];
  const float sigma = kSigns[cotangent];
  // d exact but for rest: size − k/64 by Sterbenz's lemma, or k/64 = 0.
  const long double u = TangentSeries((size - row.Angle) + sizeRest);
  const long double t = row.Value + (row.Low + sigma * (row.SquaredPlusOne * u) /
                                                   (1 - (sigma * row.Value) * u));
  return sign * t;
}

// tan x for |x| ≤ 50.5/64 (π/4 + 0.0037).
inline long double TangentKernel(long double x) { return TangentOrCotangent(x, 0, false); }

// cot(high + low) for 0 < |high| ≤ 50.5/64 and |low| below an ulp of it.
inline long double CotangentKernel(long double high, long double low) {
  return TangentOrCotangent(high, low, true);
}

// sin and cos of an angle in radians. Up to 3200 radians the quarter turns are
// taken off in two exact steps; beyond, the C library does it.
inline TSinCos SinCosRadians(long double x) {
  using namespace trig_detail;
  if (!(std::fabs(x) < 3200)) return {sinl(x), cosl(x)};
  const double q = NearestInteger(static_cast<double>(x) * kTwoOverPiDouble);
  const long double quarters = q;
  const long double r = (x - quarters * kHalfPiHigh) - quarters * kHalfPiLow;
  return Quadrant(SinCosKernel(r), static_cast<long long>(q));
}

// sin and cos of an angle in degrees: whole quarter turns are taken off exactly
// in degrees before the rest is turned into radians, so sin 180° is 0 and
// cos 90° is 0 exactly.
inline TSinCos SinCosDegrees(long double degrees) {
  using namespace trig_detail;
  if (!(std::fabs(degrees) < 0x1p56L)) {
    const long double x = degrees * kRadiansPerDegree;
    return {sinl(x), cosl(x)};
  }
  // The quarter turns counted in double may be one off near an odd multiple of
  // 45°, which leaves |r| a little over 45°, still within the kernel's reach.
  const double q = NearestInteger(static_cast<double>(degrees) * kNinetiethDouble);
  const long double r = degrees - static_cast<long double>(q) * 90;  // exact: q·90 is exact
  return Quadrant(SinCosKernel(r * kRadiansPerDegree), static_cast<long long>(q));
}

// sin and cos of a + d from those of a.
inline TSinCos RotateBy(TSinCos a, long double d) {
  const long double size = std::fabs(d);
  const TSinCos sd = size <= 0x1p-5L   ? SmallSinCosKernel(d)
                     : size <= 0.78L ? SinCosKernel(d)
                                     : SinCosRadians(d);
  return {a.Sin * sd.Cos + a.Cos * sd.Sin, a.Cos * sd.Cos - a.Sin * sd.Sin};
}

// sin and cos of a + d from those of a in double precision, |d| ≤ 1/32.
template <class T>
inline TSinCosOf<T> RotateBySmallDouble(std::type_identity_t<TSinCosOf<T>> a, T d) {
  const TSinCosOf<T> sd = SmallSinCosKernelDouble(d);
  return {a.Sin * sd.Cos + a.Cos * sd.Sin, a.Cos * sd.Cos - a.Sin * sd.Sin};
}

// sinh and cosh of x, from expm1 so that small arguments keep their digits.
inline TSinhCosh SinhCosh(long double x) {
  const long double size = std::fabs(x);
  if (size <= 0x1p-5L) return SmallSinhCoshKernel(x);
  if (size <= 0.78L) return SinhCoshKernel(x);
  const long double u = expm1l(x);
  const long double ex = 1 + u;
  return {(u + u / ex) / 2, (ex + 1 / ex) / 2};
}

// sinh and cosh of a + d from those of a.
inline TSinhCosh RotateBy(TSinhCosh a, long double d) {
  const TSinhCosh hd = SinhCosh(d);
  return {a.Sinh * hd.Cosh + a.Cosh * hd.Sinh, a.Cosh * hd.Cosh + a.Sinh * hd.Sinh};
}

// The angle in (−π, π] whose sine and cosine are s.Sin and s.Cos (s.Sin² + s.Cos²
// = 1 to within rounding): atan2 without a division. The smaller of |sin| and
// |cos| lies within 1/128 of a table sine k/64; θ − θk comes from its sine,
// sin θ cos θk − cos θ sin θk = (sin θ − sin θk)·cos θk − sin θk·(cos θ − cos θk),
// whose two differences are exact, by the arcsine series to x⁹ (|θ − θk| ≤ 0.0111,
// so the first term left out is below 2^-74 of θ − θk).
//
// The octant is put back by value rather than by branches, which random
// angles mispredict, and the signs are read from the doubles of the sine and
// cosine (which keep them, ±0 too), since std::signbit of a long double waits
// for the x87 unit's status word: half the time in all.
inline long double AngleOf(TSinCos s) {
  using namespace trig_detail;
  const long double size = std::fabs(s.Sin), other = std::fabs(s.Cos);
  const bool steep = size > other;
  const long double small = steep ? other : size, large = steep ? size : other;
  if (!(small <= 0.71L)) return atan2l(s.Sin, s.Cos);  // not a sine and cosine, or NaN
  const int k = static_cast<int>(static_cast<double>(small) * 64 + 0.5);
  const TTableAngle& entry = kArcSineTable[k];
  const long double sinK = k * 0x1p-6L;
  const long double d = (small - sinK) * entry.Cos - sinK * (large - entry.Cos);
  const long double z = d * d;
  const long double rest =
      d + d * z * ((kArcSine3 + z * kArcSine5) + (z * z) * (kArcSine7 + z * kArcSine9));
  long double angle = entry.Angle + (rest + entry.AngleLow);
  if (steep) angle = (kRightAngle - angle) + kRightAngleLow;
  if (Negative(s.Cos)) angle = (kPiHigh - angle) + kPiLow;
  return Negative(s.Sin) ? -angle : angle;
}

// The area η whose sinh and cosh are h.Sinh and h.Cosh (cosh² − sinh² = 1 to
// within rounding): asinh without a logarithm, the same way from a table of
// exact sinh k/64 up to 1 (|η − ηk| ≤ 1/128); beyond, the C library's asinhl.
inline long double AreaOf(TSinhCosh h) {
  using namespace trig_detail;
  const long double size = std::fabs(h.Sinh);
  if (!(size <= 1)) return asinhl(h.Sinh);
  const int k = static_cast<int>(static_cast<double>(size) * 64 + 0.5);
  const TTableAngle& entry = kAreaSineTable[k];
  const long double sinhK = k * 0x1p-6L;
  const long double d = (size - sinhK) * entry.Cos - sinhK * (h.Cosh - entry.Cos);
  const long double z = d * d;
  const long double rest =
      d - d * z * ((kArcSine3 - z * kArcSine5) + (z * z) * (kArcSine7 - z * kArcSine9));
  const long double area = entry.Angle + (rest + entry.AngleLow);
  return trig_detail::Negative(h.Sinh) ? -area : area;
}

// AngleOf in double precision, for what needs only double's digits (the
// first steps of an iteration): the same table and the arcsine series to x⁷,
// whose first term left out is below 2^-56 of θ − θk; within 2 ulps of atan2.
// Of lanes, each lane reads its own row of the table, and a lane that holds no
// sine and cosine takes atan2.
template <class T>
inline T AngleOfDouble(T sine, std::type_identity_t<T> cosine) {
  using namespace trig_detail;
  const T size = Abs(sine), other = Abs(cosine);
  const TMaskOf<T> steep = size > other;
  const T small = Select(steep, other, size), large = Select(steep, size, other);
  const TMaskOf<T> tabled = small <= 0.71;  // else not a sine and cosine, or NaN
  T sinK, entryAngle, entryCos;
  if constexpr (std::is_same_v<T, double>) {
    if (!tabled) return std::atan2(sine, cosine);
    const int k = static_cast<int>(small * 64 + 0.5);
    const TTableAngleDouble& entry = kArcSineTableDouble[static_cast<std::size_t>(k)];
    sinK = k * 0x1p-6, entryAngle = entry.Angle, entryCos = entry.Cos;
  } else {
    double k[kDoubleLanes], angles[kDoubleLanes], cosines[kDoubleLanes];
    for (int l = 0; l < kDoubleLanes; ++l) {
      const int row = Lane(tabled, l) ? static_cast<int>(Lane(small, l) * 64 + 0.5) : 0;
      const TTableAngleDouble& entry = kArcSineTableDouble[static_cast<std::size_t>(row)];
      k[l] = row * 0x1p-6, angles[l] = entry.Angle, cosines[l] = entry.Cos;
    }
    sinK = LoadLanes(k), entryAngle = LoadLanes(angles), entryCos = LoadLanes(cosines);
  }
  const T d = (small - sinK) * entryCos - sinK * (large - entryCos);
  const T z = d * d;
  const T rest = d + d * z * (1.0 / 6 + z * (3.0 / 40 + z * (5.0 / 112)));
  T angle = entryAngle + rest;
  constexpr double kHalfPiDouble = 1.5707963267948966, kPiDouble = 3.141592653589793;
  angle = Select(steep, kHalfPiDouble - angle, angle);
  angle = Select(SignBit(cosine), kPiDouble - angle, angle);
  angle = Select(SignBit(sine), -angle, angle);
  if constexpr (!std::is_same_v<T, double>) {
    if (!All(tabled)) {
      for (int l = 0; l < kDoubleLanes; ++l)
        if (!Lane(tabled, l)) SetLane(angle, l, std::atan2(Lane(sine, l), Lane(cosine, l)));
    }
  }
  return angle;
}

// atan2 in double precision from AngleOfDouble; zero, infinite, NaN and
// extreme arguments go to atan2.
template <class T>
inline T Atan2Double(T y, std::type_identity_t<T> x) {
  const T ax = Abs(x), ay = Abs(y);
  const T size = Select(ax > ay, ax, ay);
  const TMaskOf<T> scaled = And(size >= 0x1p-500, size <= 0x1p500);
  if constexpr (std::is_same_v<T, double>) {
    if (!scaled) return std::atan2(y, x);
    const double inverse = 1 / std::sqrt(x * x + y * y);
    return AngleOfDouble(y * inverse, x * inverse);
  } else {
    const T inverse = 1 / Sqrt(Select(scaled, x * x + y * y, EveryLane<T>(1)));
    T angle = AngleOfDouble(y * inverse, x * inverse);
    if (!All(scaled)) {
      for (int l = 0; l < kDoubleLanes; ++l)
        if (!Lane(scaled, l)) SetLane(angle, l, std::atan2(Lane(y, l), Lane(x, l)));
    }
    return angle;
  }
}

// atan2(y, x) in (−π, π]: the angle of (x, y) scaled to a unit vector. Zero,
// infinite, NaN and extreme arguments (whose squares would leave the range) go
// to atan2l.
inline long double Atan2(long double y, long double x) {
  const long double ax = std::fabs(x), ay = std::fabs(y);
  const long double size = ax > ay ? ax : ay;
  if (!(size >= 0x1p-8000L && size <= 0x1p8000L)) return atan2l(y, x);
  const long double inverse = 1 / sqrtl(x * x + y * y);
  return AngleOf({y * inverse, x * inverse});
}

// Atan2 for an angle that is usually small: for x > 0 and |y| ≤ x/64 the
// arctangent's series in t = y/x to t¹³ (the first term left out is below
// 2^-84 of t), one division in place of a square root, a division and the
// table; otherwise Atan2.
inline long double Atan2OfSmall(long double y, long double x) {
  if (!(x > 0 && std::fabs(y) <= x * 0x1p-6L)) return Atan2(y, x);
  const long double t = y / x, z = t * t;
  if (t == 0) return t;  // ±0 as it stands
  const long double tail = 1.0L / 9 - z * (1.0L / 11 - z * (1.0L / 13));
  return t - t * z * (1.0L / 3 - z * (1.0L / 5 - z * (1.0L / 7 - z * tail)));
}

// The same in double precision, the series to t⁹ (below 2^-63 of t).
template <class T>
inline T Atan2OfSmallDouble(T y, std::type_identity_t<T> x) {
  const TMaskOf<T> small = And(x > 0, Abs(y) <= x * 0x1p-6);
  if (!Any(small)) return Atan2Double(y, x);
  const T t = y / Select(small, x, EveryLane<T>(1)), z = t * t;
  T angle = Select(t == 0, t,  // ±0 as it stands
                   t - t * z * (1.0 / 3 - z * (1.0 / 5 - z * (1.0 / 7 - z * (1.0 / 9)))));
  if (!All(small)) angle = Select(small, angle, Atan2Double(y, x));
  return angle;
}

}  // namespace kestrane
