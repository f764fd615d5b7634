#!/usr/bin/perl
# Makes the bash completion of tallux-cli from its help text, so that every
# command and flag the program lists is completed:
# help-to-completion.pl HELP-FILE > tallux-cli
#
# Each "  USAGE  SUMMARY" line of the help gives a command word, its
# sub-commands (a second word "a|b|c"), its flags (--x) and what each flag's
# value is: alternatives "x|y" are offered as words, a placeholder naming a
# directory (DIR, KATALOG) completes directories, one naming a file (FIL,
# FILE, or with a dot, FIL.xml) completes files, KÖ (QUEUE) the CUPS
# queues; any other (N, Å, ÅÅ-MM-DD, K, NAMN) nothing. A command's first
# placeholder (print RAPPORT) takes the words of the first list in
# parentheses of its summary; files when it names a file or when the usage
# shows none. Flags that only the summary names, "(--out FIL.xml)", count.
use strict;
use warnings;
use utf8;

my ($helpFile) = @ARGV;
die "användning: help-to-completion.pl HJÄLPFIL\n" unless defined $helpFile;
open(my $fh, '<:utf8', $helpFile) or die "$helpFile: $!\n";
my @help = <$fh>;
close $fh;
chomp @help;

# The help lines' items: [usage, summary].
my @items;
for my $line (@help) {
    if ($line =~ /^ {4,}(\S.*)$/ && @items) {
        $items[-1][1] .= ($items[-1][1] eq '' ? '' : ' ') . $1;
    } elsif ($line =~ /^ {1,3}(\S.*)$/) {
        my $rest = $1;
        push @items, $rest =~ /^(.*?\S)\s{2,}(\S.*)$/ ? [$1, $2] : [$rest, ''];
    }
}

sub kind {
    my ($placeholder) = @_;
    return 'words:' . join(' ', split /\|/, $placeholder) if $placeholder =~ /\|/;
    return 'dir' if $placeholder =~ /DIR|KATALOG|BIBLIOTEK/;
    return 'file' if $placeholder =~ /FIL|FILE|\./;
    return 'queue' if $placeholder =~ /^(KÖ|QUEUE)$/;
    return 'none';
}

my (@commands, %seen, %subs, %flags, %values, %positional, @globals, %globalSeen);
for my $item (@items) {
    my ($usage, $summary) = @$item;
    (my $plain = $usage) =~ s/[][()]/ /g;
    my @t = split ' ', $plain;
    next unless @t;
    if ($t[0] !~ /^[[:lower:]][[:lower:][:digit:]-]*$/) {
        # General options: --version, --net KOMMANDO ..., KOMMANDO ... --quiet.
        for my $w (@t) { push @globals, $w if $w =~ /^--[[:alnum:]-]+$/ && !$globalSeen{$w}++; }
        next;
    }
    my $cmd = $t[0];
    push @commands, $cmd unless $seen{$cmd}++;
    $subs{$cmd} //= [];
    $flags{$cmd} //= [];
    # Flags the summary names, "(--out FIL.xml)", count too.
    (my $said = $summary) =~ s/[][(),]/ /g;
    my @s = split ' ', $said;
    for my $j (0 .. $#s) {
        next unless $s[$j] =~ /^--[[:alnum:]-]+$/;
        push @{$flags{$cmd}}, $s[$j] unless grep { $_ eq $s[$j] } @{$flags{$cmd}};
        my $next = $j < $#s ? $s[$j + 1] : '';
        $values{"$cmd $s[$j]"} //= kind($next) if $next =~ /^[[:upper:]]/;
    }
    for my $j (1 .. $#t) {
        my $w = $t[$j];
        if ($j == 1 && $w =~ /^[[:lower:]][[:lower:][:digit:]-]*(\|[[:lower:]][[:lower:][:digit:]-]*)*$/) {
            for my $s (split /\|/, $w) { push @{$subs{$cmd}}, $s unless grep { $_ eq $s } @{$subs{$cmd}}; }
        } elsif ($w =~ /^--[[:alnum:]-]+$/) {
            push @{$flags{$cmd}}, $w unless grep { $_ eq $w } @{$flags{$cmd}};
            my $next = $j < $#t ? $t[$j + 1] : '';
            $values{"$cmd $w"} //= kind($next) if $next ne '' && $next !~ /^(-|\||\.\.\.)/;
        } elsif ($w =~ /^[[:upper:]]/ && !exists $positional{$cmd}) {
            my $previous = $t[$j - 1];
            next if $previous =~ /^--/;  # a flag's value
            my $k = kind($w);
            if ($k eq 'none' && $summary =~ /\(([[:lower:][:digit:]-]+(?:,\s*[[:lower:][:digit:]-]+)+)\)/) {
                $k = 'words:' . join(' ', split /,\s*/, $1);
            }
            $positional{$cmd} = $k;
        }
    }
}

sub quoted { my ($s) = @_; $s =~ s/'/'\\''/g; return "'$s'"; }

binmode STDOUT, ':utf8';
print <<'HEAD';
# bash completion for tallux-cli. Made from `tallux-cli help` by
# help-to-completion.pl when the program was built; change the program's
# help text, not this file.
_tallux_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
HEAD
print "    local commands=", quoted(join(' ', @commands)), " globals=", quoted(join(' ', @globals)), "\n";
print "    local -A subs=(", (map { " [$_]=" . quoted(join(' ', @{$subs{$_}})) } @commands), " )\n";
print "    local -A flags=(", (map { " [$_]=" . quoted(join(' ', @{$flags{$_}})) } @commands), " )\n";
print "    local -A values=(", (map { " [" . quoted($_) . "]=" . quoted($values{$_}) } sort keys %values), " )\n";
print "    local -A positional=(", (map { " [$_]=" . quoted($positional{$_}) } sort keys %positional), " )\n";
print <<'BODY';
    # The command word and where it stands (the general options may come first).
    local i cmd= at=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in --net|--quiet) continue ;; esac
        cmd=${COMP_WORDS[i]} at=$i
        break
    done
    COMPREPLY=()
    if [[ -z $cmd ]]; then
        COMPREPLY=($(compgen -W "$commands $globals" -- "$cur"))
        return
    fi
    _tallux_cli_kind() {
        case $1 in
            dir) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")) ;;
            file) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")) ;;
            queue) COMPREPLY=($(compgen -W "$(lpstat -e 2>/dev/null)" -- "$cur")) ;;
            words:*) COMPREPLY=($(compgen -W "${1#words:}" -- "$cur")) ;;
        esac
    }
    local kind=${values["$cmd $prev"]-}
    if [[ -n $kind ]]; then
        _tallux_cli_kind "$kind"
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${flags[$cmd]-} --quiet --net" -- "$cur"))
        return
    fi
    if (( COMP_CWORD == at + 1 )) && [[ -n ${subs[$cmd]-} ]]; then
        COMPREPLY=($(compgen -W "${subs[$cmd]}" -- "$cur"))
        return
    fi
    _tallux_cli_kind "${positional[$cmd]-file}"
}
complete -F _tallux_cli tallux-cli
BODY
