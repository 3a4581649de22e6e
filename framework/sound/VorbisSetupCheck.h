// Screens the setup headers of every Vorbis stream in an Ogg file for codebooks that libvorbis cannot decode with
// safely, before the decoder sees any audio packet.
//
// libvorbis 1.3.7 accepts a codebook whose code lengths make no prefix code in the header, then fails to set the
// decoder up; the next attempt (a rewind, a read) skips the books it left empty, and the residue decode divides by
// their dimension of 0: SIGFPE ends the process. A residue that names a book of dimension 0 divides by zero the
// same way. The screen reads each setup header as far as its residues, at a cost linear in the header's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class VorbisSetupCheck {
public:
    VorbisSetupCheck();
    ~VorbisSetupCheck();
    VorbisSetupCheck(const VorbisSetupCheck&) = delete;
    VorbisSetupCheck& operator=(const VorbisSetupCheck&) = delete;

    // The file's bytes, in order, in chunks of any size.
    void Feed(const std::uint8_t* data, std::size_t size);
    // False once a setup header was found damaged or naming a book that residues cannot use.
    bool Safe() const;

private:
    struct Streams;
    std::unique_ptr<Streams> m_streams;
};

// The setup header packet alone (type 5, "vorbis", then the codebooks, floors and residues): false when it ends
// before its residues, a codebook's lengths make no complete prefix code, or a residue names a missing book or
// one of dimension 0.
bool VorbisSetupResiduesAreSafe(const std::uint8_t* packet, std::size_t size);
