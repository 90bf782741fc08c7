// The DSP chain: inlets and outlets of signal objects, dsp64 counts, perform routines.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Starts with t_pxobject, as class_dspinit requires. report points to a string outside the object,
// so the test can read it after the "dsp64" call.
struct Sig {
  t_pxobject ob;
  long ins;
  long mc;
  std::string* report;
};

t_class* sigClass;

// Writes input + flags, plus 100 if a user parameter is given, so the output tells which
// registration ran. It overwrites rather than adds, so the last routine's result remains. Outputs
// beyond the inputs start from 0.
void sigPerform(t_object* self, t_object*, double** ins, long numins, double** outs, long numouts, long frames,
                long flags, void* userparam) {
  for (long k = 0; k < numouts; ++k) {
    for (long i = 0; i < frames; ++i) outs[k][i] = (k < numins ? ins[k][i] : 0) + double(flags) + (userparam ? 100 : 0);
  }
  (void)self;
}

// Records what the host passed in, then adds the same routine twice: directly with flags 1, and
// through the "dsp_add64" message with flags 0 and x as user parameter.
void sigDsp64(Sig* x, t_object* dsp64, short* count, double sr, long vs, long) {
  std::string& r = *x->report;
  r = "sr " + maxsdk::host::formatFloat(sr) + " vs " + std::to_string(vs) + " counts";
  // One count per signal inlet plus two for the signal outlets made in sigNew; the message outlet
  // has none.
  for (long i = 0; i < x->ins + 2; ++i) r.append(" ").append(std::to_string(count[i]));
  r += " channels";
  for (long i = 0; i < x->ins; ++i) r.append(" ").append(std::to_string(dsp64_getnuminputchannels(dsp64, &x->ob.z_ob, i)));
  r += " dsp " + std::to_string(sys_getdspstate());
  dsp_add64(dsp64, &x->ob.z_ob, sigPerform, 1, nullptr);
  // The arguments are cast to pointers because object_method passes pointer-sized values on to
  // dsp64Add unconverted.
  object_method(dsp64, gensym("dsp_add64"), x, (method)sigPerform, (void*)0, (void*)x);
}

// Answers 3 for outlet 1, the position of the multichannel outlet.
long sigMcOutputs(Sig*, long index) { return index == 1 ? 3 : 0; }

std::string report;

void* sigNew(t_atom_long ins, t_atom_long mc) {
  auto* x = static_cast<Sig*>(object_alloc(sigClass));
  x->ins = ins;
  x->mc = mc;
  x->report = &report;
  // Outlets are created from right to left, so the signal outlet made last gets index 0, the
  // middle one index 1, and this message outlet index 2.
  outlet_new(x, nullptr);
  outlet_new(x, mc ? "multichannelsignal" : "signal");
  outlet_new(x, "signal");
  z_dsp_setup(&x->ob, ins);
  if (mc) x->ob.z_misc |= Z_MC_INLETS;
  return x;
}

class Dsp : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::Settings s;
    s.sampleRate = 48000;
    // Blocks of 4 match the four-element arrays the tests pass to perform.
    s.blockSize = 4;
    maxsdk::host::configure(s);
    sigClass = class_new("rt.sig~", (method)sigNew, nullptr, sizeof(Sig), nullptr, A_LONG, A_LONG, 0);
    class_addmethod(sigClass, (method)sigDsp64, "dsp64", A_CANT, 0);
    class_addmethod(sigClass, (method)sigMcOutputs, "multichanneloutputs", A_CANT, 0);
    class_dspinit(sigClass);
  }
  maxsdk::test::Lines lines;
};

TEST_F(Dsp, ChainCallsDsp64WithCountsAndRunsEveryPerformRoutine) {
  std::string error;
  t_object* x = maxsdk::host::newObject(sigClass, maxsdk::test::atoms("2 0"), error);
  ASSERT_NE(x, nullptr) << error;
  maxsdk::host::DspRequest request;
  // The first inlet is connected and the second is not, which the report shows as counts 1 0 and
  // channels 1 0; the chain still has two inputs.
  request.inletCordChannels = {1, 0};
  request.outletsConnected = true;
  auto chain = maxsdk::host::startDsp(x, request, error);
  ASSERT_TRUE(chain) << error;
  EXPECT_EQ(report, "sr 48000. vs 4 counts 1 0 1 1 channels 1 0 dsp 1");
  ASSERT_EQ(chain->numInputs(), 2);
  ASSERT_EQ(chain->numOutputs(), 2);
  double in0[4] = {1, 2, 3, 4}, in1[4] = {}, out0[4], out1[4];
  double* ins[] = {in0, in1};
  double* outs[] = {out0, out1};
  chain->perform(ins, outs);
  // For the sample 4 the first routine writes 4 + 1 = 5 and the second replaces it with 4 + 0 +
  // 100 = 104.
  EXPECT_EQ(out0[3], 104.0); // the second routine ran last, with its user parameter
  EXPECT_EQ(sys_getdspobjdspstate(x), 1);
  maxsdk::host::stopDsp(x);
  EXPECT_EQ(sys_getdspstate(), 0);
  object_free(x);
  // The chain is still owned by the test after the object is gone, so this call has to return
  // without touching the object.
  chain->perform(ins, outs); // a freed object's routines no longer run
  EXPECT_EQ(lines.take(), "");
}

TEST_F(Dsp, EnableSwitchSetsTheDisabledFlag) {
  std::string error;
  t_object* x = maxsdk::host::newObject(sigClass, maxsdk::test::atoms("1 0"), error);
  ASSERT_NE(x, nullptr) << error;
  auto* px = reinterpret_cast<t_pxobject*>(x);
  EXPECT_EQ(px->z_disabled, 0);
  EXPECT_TRUE(maxsdk::host::setDspEnabled(x, false));
  EXPECT_EQ(px->z_disabled, 1);
  EXPECT_TRUE(maxsdk::host::setDspEnabled(x, true));
  EXPECT_EQ(px->z_disabled, 0);
  // Large enough for a t_pxobject but without class_dspinit, so it is the class mark and not the
  // size that makes setDspEnabled refuse.
  t_class* plain = class_new("rt.noswitch", nullptr, nullptr, sizeof(t_pxobject), nullptr, 0);
  auto* y = static_cast<t_object*>(object_alloc(plain));
  EXPECT_FALSE(maxsdk::host::setDspEnabled(y, false));
  object_free(y);
  object_free(x);
  EXPECT_EQ(lines.take(), "");
}

TEST_F(Dsp, MultichannelInletsAndOutlets) {
  std::string error;
  t_object* x = maxsdk::host::newObject(sigClass, maxsdk::test::atoms("1 1"), error);
  ASSERT_NE(x, nullptr);
  maxsdk::host::DspLayout layout = maxsdk::host::dspLayout(x);
  EXPECT_EQ(layout.signalInlets, 1);
  EXPECT_TRUE(layout.multichannelInlets);
  // Outlet 0 is a plain signal with 1 channel, and outlet 1 gets 3 from sigMcOutputs.
  EXPECT_EQ(layout.outletChannels, (std::vector<long>{1, 3}));
  maxsdk::host::DspRequest request;
  request.inletCordChannels = {5};
  auto chain = maxsdk::host::startDsp(x, request, error);
  ASSERT_TRUE(chain);
  // The 5-channel cord gives a count of 1 but 5 channels. The two outlet counts are 0 because the
  // request leaves outletsConnected at its default.
  EXPECT_EQ(report, "sr 48000. vs 4 counts 1 0 0 channels 5 dsp 1");
  // One inlet with a 5-channel cord becomes five input vectors, and the outlets give 1 + 3 = 4.
  EXPECT_EQ(chain->numInputs(), 5);
  EXPECT_EQ(chain->numOutputs(), 4);
  maxsdk::host::stopDsp(x);
  object_free(x);
}

TEST_F(Dsp, ObjectsWithoutDspAreRefused) {
  t_class* plain = class_new("rt.nodsp", nullptr, nullptr, sizeof(t_pxobject), nullptr, 0);
  auto* x = static_cast<t_pxobject*>(object_alloc(plain));
  // Refused with an error because the class is not marked; the object stays valid and startDsp
  // then refuses it too.
  z_dsp_setup(x, 1);
  std::string error;
  EXPECT_FALSE(maxsdk::host::startDsp(&x->z_ob, {}, error));
  EXPECT_EQ(error, "the object has no dsp64 method");
  t_symbol* bad = gensym("rt.tiny~");
  t_class* tiny = class_new(bad->s_name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_dspinit(tiny);
  // class_dspinit corrects the size as well as posting the error.
  EXPECT_EQ(tiny->c_size, long(sizeof(t_pxobject)));
  EXPECT_EQ(lines.take(), "error rt.nodsp: z_dsp_setup: the class has no class_dspinit\n"
                          "error : class_dspinit: class \"rt.tiny~\" must start with a t_pxobject\n");
  object_free(x);
}

} // namespace

namespace {

// An older-style signal object: "dsp" with float vectors, one perform routine added by dsp_add.
struct Old32 {
  t_pxobject ob;
  float* in;
  float* out;
  std::string* report;
};

t_class* old32Class;

// w[1] and w[2] are the two words given to dsp_add: the object and the frame count. It returns the
// address after its three words; perform32 ignores that and calls each routine from its own entry.
// It checks z_disabled itself.
t_int* old32Perform(t_int* w) {
  auto* x = reinterpret_cast<Old32*>(w[1]);
  const long n = long(w[2]);
  for (long i = 0; i < n; ++i) x->out[i] = x->ob.z_disabled ? 0.0f : 2.0f * x->in[i];
  return w + 3;
}

// sp lists inlets first, then outlets, so sp[0] is the input and sp[1] the output. The stored
// vectors belong to the chain and are valid only while it exists.
void old32Dsp(Old32* x, t_signal** sp, short* count) {
  *x->report = "n " + std::to_string(sp[0]->s_n) + " sr " + maxsdk::host::formatFloat(sp[0]->s_sr) + " counts " +
               std::to_string(count[0]) + " " + std::to_string(count[1]) +
               (sp[0]->s_vec != sp[1]->s_vec ? " distinct" : " shared");
  x->in = sp[0]->s_vec;
  x->out = sp[1]->s_vec;
  dsp_add(old32Perform, 2, x, sp[0]->s_n);
}

void* old32New() {
  auto* x = static_cast<Old32*>(object_alloc(old32Class));
  x->report = &report;
  outlet_new(x, "signal");
  z_dsp_setup(&x->ob, 1);
  x->ob.z_misc |= Z_NO_INPLACE;
  return x;
}

TEST_F(Dsp, OlderObjectsRunOnTheFloatChain) {
  old32Class = class_new("rt.old32~", (method)old32New, nullptr, sizeof(Old32), nullptr, 0);
  class_addmethod(old32Class, (method)old32Dsp, "dsp", A_CANT, 0);
  class_dspinit(old32Class);
  std::string error;
  t_object* x = maxsdk::host::newObject(old32Class, maxsdk::test::atoms(""), error);
  ASSERT_NE(x, nullptr) << error;
  maxsdk::host::DspRequest request;
  request.inletCordChannels = {1};
  request.outletsConnected = true;
  auto chain = maxsdk::host::startDsp(x, request, error);
  ASSERT_TRUE(chain) << error;
  EXPECT_EQ(report, "n 4 sr 48000. counts 1 1 distinct");
  // The values are exact in float, so going from double to float and back allows exact comparison:
  // 0.25 gives 0.5 and 3 gives 6.
  double in[4] = {0.25, -1, 3, 0.5}, out[4] = {};
  double* ins[] = {in};
  double* outs[] = {out};
  chain->perform(ins, outs);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_EQ(out[2], 6.0);
  // The same chain goes on running; its routine sees the flag and writes zeros.
  maxsdk::host::setDspEnabled(x, false);
  chain->perform(ins, outs);
  EXPECT_EQ(out[2], 0.0);
  maxsdk::host::stopDsp(x);
  dsp_add(old32Perform, 2, x, 4);  // outside a dsp method: refused
  EXPECT_NE(lines.take().find("only inside a dsp method"), std::string::npos);
  object_free(x);
}

}  // namespace
